#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/application/activity_states.h"

#include <QCoroTask>

namespace korvane {

class ActivityRemoteDatasource;

// The activity page's feed. Marks are sent first and followed by a reload; the latest
// load wins.
class ActivityFeedCubit : public StateHolder<ActivityFeedState> {
    Q_OBJECT
public:
    explicit ActivityFeedCubit(ActivityRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Everything up to the highest sequence held, whatever the order of the list.
    QCoro::Task<> markAllRead();
    QCoro::Task<> markRead(QString id);

private:
    ActivityRemoteDatasource& m_remote;
    LifetimeGuard m_loads;
};

} // namespace korvane

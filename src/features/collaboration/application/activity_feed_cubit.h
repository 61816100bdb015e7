#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/application/activity_states.h"

#include <QCoroTask>
#include <functional>

namespace korvane {

class ActivityRemoteDatasource;

// The activity page's feed. Marks are sent first and followed by a reload; the latest
// load wins.
class ActivityFeedCubit : public StateHolder<ActivityFeedState> {
    Q_OBJECT
public:
    // onMarked runs after each mark was sent (the unread badge counts again).
    explicit ActivityFeedCubit(
        ActivityRemoteDatasource& remote, std::function<void()> onMarked = {}, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Everything up to the highest sequence held, whatever the order of the list.
    QCoro::Task<> markAllRead();
    QCoro::Task<> markRead(QString id);

private:
    ActivityRemoteDatasource& m_remote;
    std::function<void()> m_onMarked;
    LifetimeGuard m_loads;
};

} // namespace korvane

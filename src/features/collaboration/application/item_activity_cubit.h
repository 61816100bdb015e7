#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/application/activity_states.h"

#include <QCoroTask>

namespace korvane {

class ActivityRemoteDatasource;

// The last events of one item, for the details panel's activity tab.
class ItemActivityCubit : public StateHolder<ItemActivityState> {
    Q_OBJECT
public:
    explicit ItemActivityCubit(ActivityRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load(QString itemId);

private:
    ActivityRemoteDatasource& m_remote;
    LifetimeGuard m_loads;
};

} // namespace korvane

#pragma once

#include "core/common/state_holder.h"
#include "features/drives/application/drives_list_state.h"

#include <QCoroTask>

namespace korvane {

class DriveRepository;

// The user's drives for one screen; close() it when the screen goes away.
class DrivesListCubit : public StateHolder<DrivesListState> {
    Q_OBJECT
public:
    explicit DrivesListCubit(DriveRepository& repository, QObject* parent = nullptr);

    QCoro::Task<> load();

private:
    DriveRepository& m_repository;
};

} // namespace korvane

#pragma once

#include "core/common/state_holder.h"
#include "features/drives/application/active_drive_state.h"

#include <QCoroTask>

namespace korvane {

class DriveRepository;
class NavigationHistoryCubit;
class PermissionCacheService;
class WorkspaceContextService;

// The drive the whole application works in, remembered across launches.
// The remembered drive is forgotten only when the service answers that it no longer
// exists (404); any other failure (offline start, server error) keeps it and shows
// the error, so a temporary outage never silently moves the user to another drive.
// Each load aligns the token's workspace to the drive; a change of drive also drops
// the file browser's cached permissions and history, which belong to the old drive.
class ActiveDriveCubit : public StateHolder<ActiveDriveState> {
    Q_OBJECT
public:
    ActiveDriveCubit(DriveRepository& repository, PermissionCacheService& permissionCache,
        NavigationHistoryCubit& navigationHistory, WorkspaceContextService& workspaceContext,
        QObject* parent = nullptr);

    // The remembered drive, else the personal drive.
    QCoro::Task<> bootstrap();
    QCoro::Task<> loadPersonalDrive();
    // On failure the previously remembered drive stays remembered.
    QCoro::Task<> select(QString driveId);
    // Sign-out: forgets the remembered drive; throws PreferencesError when the
    // preference store cannot save (the state is already ActiveDriveMissing).
    void reset();

private:
    void publishFailure(const std::exception& error);
    void forgetDriveContext();

    DriveRepository& m_repository;
    PermissionCacheService& m_permissionCache;
    NavigationHistoryCubit& m_navigationHistory;
    WorkspaceContextService& m_workspaceContext;
};

} // namespace korvane

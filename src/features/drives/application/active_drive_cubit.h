#pragma once

#include "core/common/state_holder.h"
#include "features/drives/application/active_drive_state.h"

#include <QCoroTask>

namespace korvane {

class DriveRepository;
class WorkspaceContextService;

// The drive the whole application works in, remembered across launches.
// A remembered drive that can no longer be read is forgotten (gone, access lost, a
// malformed answer) and the personal drive loads and becomes the remembered one. A
// transient failure (offline start, server error, rate limit) keeps the remembered id
// for the next launch and loads the personal drive for this session only, so a
// temporary outage neither blocks the user nor moves them to another drive for good.
// Each load aligns the token's workspace to the drive; a change of drive is announced
// by leavingDrive() so that what belongs to the old drive (the file browser's cached
// permissions and history) goes before anything of the new one shows.
class ActiveDriveCubit : public StateHolder<ActiveDriveState> {
    Q_OBJECT
public:
    ActiveDriveCubit(DriveRepository& repository, WorkspaceContextService& workspaceContext, QObject* parent = nullptr);

    // The remembered drive, else the drive of the organization the signed-in token
    // works in (the service keeps it across sign-ins, while sign-out forgets the
    // remembered drive), else the personal drive; the error state only when the
    // personal drive cannot be loaded either.
    QCoro::Task<> bootstrap();
    QCoro::Task<> loadPersonalDrive();
    // On failure the previously remembered drive stays remembered.
    QCoro::Task<> select(QString driveId);
    // Sign-out: forgets the remembered drive; throws PreferencesError when the
    // preference store cannot save (the state is already ActiveDriveMissing).
    void reset();

Q_SIGNALS:
    // The application leaves the drive it worked in: another drive is about to be
    // published, or sign-out. Emitted before the new state, so a receiver connected
    // directly drops the old drive's context before anything of the new one shows.
    // Resuming the remembered drive at start-up leaves nothing and says nothing.
    void leavingDrive();

private:
    enum class RememberPersonalDrive { no, yes };

    QCoro::Task<> loadPersonal(RememberPersonalDrive rememberIt);
    // Remembers the drive for the next launch, with a copy for a launch without the service.
    void remember(const Drive& drive);
    // The token's organization drive loaded and remembered; false when there is none.
    QCoro::Task<bool> loadTokenOrganizationDrive();
    void publishFailure(const std::exception& error);

    DriveRepository& m_repository;
    WorkspaceContextService& m_workspaceContext;
};

} // namespace korvane

#include "features/drives/application/active_drive_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/drives/application/workspace_context_service.h"
#include "features/drives/domain/drive_repository.h"
#include "shared_models/failure.h"

namespace korvane {

ActiveDriveCubit::ActiveDriveCubit(
    DriveRepository& repository, WorkspaceContextService& workspaceContext, QObject* parent)
    : StateHolder<ActiveDriveState>(ActiveDriveInitial {}, parent)
    , m_repository(repository)
    , m_workspaceContext(workspaceContext)
{
}

void ActiveDriveCubit::publishFailure(const std::exception& error)
{
    publish(ActiveDriveError { failureFromError(error) });
}

namespace {

// Failures that say nothing about the drive itself: the service may well answer for it
// on the next launch.
bool isTransient(const std::exception& error)
{
    const auto* failure = dynamic_cast<const Failure*>(&error);
    if (!failure)
        return false;
    switch (failure->kind()) {
    case FailureKind::Network:
    case FailureKind::Server:
    case FailureKind::RateLimit:
        return true;
    default:
        return false;
    }
}

} // namespace

QCoro::Task<> ActiveDriveCubit::bootstrap()
{
    const LifetimeGuard::Watch alive = watch();
    publish(ActiveDriveLoading {});
    const std::optional<QString> lastId = m_repository.readLastDriveId();
    if (!lastId) {
        co_await loadPersonal(RememberPersonalDrive::yes);
        co_return;
    }
    bool keepRemembered = false;
    try {
        const Drive drive = co_await m_repository.getDrive(*lastId);
        if (!alive)
            co_return;
        m_repository.writeLastDriveId(drive.id);
        co_await m_workspaceContext.alignToDrive(drive);
        if (!alive)
            co_return;
        // The session resumes in the drive it left, so its history stays.
        publish(ActiveDriveLoaded { drive });
        co_return;
    } catch (const std::exception& error) {
        keepRemembered = isTransient(error);
    }
    if (!alive)
        co_return;
    if (keepRemembered) {
        // Offline or the service failing: the user works in the personal drive for now
        // and finds the remembered one again on the next launch.
        co_await loadPersonal(RememberPersonalDrive::no);
        co_return;
    }
    try {
        m_repository.clearLastDriveId();
    } catch (const std::exception& error) {
        publishFailure(error);
        co_return;
    }
    co_await loadPersonal(RememberPersonalDrive::yes);
}

QCoro::Task<> ActiveDriveCubit::loadPersonalDrive()
{
    return loadPersonal(RememberPersonalDrive::yes);
}

QCoro::Task<> ActiveDriveCubit::loadPersonal(RememberPersonalDrive remember)
{
    const LifetimeGuard::Watch alive = watch();
    publish(ActiveDriveLoading {});
    try {
        const Drive drive = co_await m_repository.getMyDrive();
        if (!alive)
            co_return;
        if (remember == RememberPersonalDrive::yes)
            m_repository.writeLastDriveId(drive.id);
        co_await m_workspaceContext.alignToDrive(drive);
        if (!alive)
            co_return;
        Q_EMIT leavingDrive();
        publish(ActiveDriveLoaded { drive });
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        publishFailure(error);
    }
}

QCoro::Task<> ActiveDriveCubit::select(QString driveId)
{
    const LifetimeGuard::Watch alive = watch();
    publish(ActiveDriveLoading {});
    try {
        const Drive drive = co_await m_repository.getDrive(driveId);
        if (!alive)
            co_return;
        m_repository.writeLastDriveId(drive.id);
        co_await m_workspaceContext.alignToDrive(drive);
        if (!alive)
            co_return;
        Q_EMIT leavingDrive();
        publish(ActiveDriveLoaded { drive });
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        publishFailure(error);
    }
}

void ActiveDriveCubit::reset()
{
    Q_EMIT leavingDrive();
    // Published first so sign-out goes on even when the preference store cannot save.
    publish(ActiveDriveMissing {});
    m_repository.clearLastDriveId();
}

} // namespace korvane

#include "moc_active_drive_cubit.cpp"

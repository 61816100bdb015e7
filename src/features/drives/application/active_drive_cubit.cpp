#include "features/drives/application/active_drive_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/drives/application/workspace_context_service.h"
#include "features/drives/domain/drive_repository.h"
#include "shared_models/failure.h"

#include <QList>
#include <optional>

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
        QCoro::Task<bool> resuming = loadTokenOrganizationDrive();
        const bool resumed = co_await std::move(resuming);
        if (!alive || resumed)
            co_return;
        co_await loadPersonal(RememberPersonalDrive::yes);
        co_return;
    }
    bool keepRemembered = false;
    try {
        const Drive drive = co_await m_repository.getDrive(*lastId);
        if (!alive)
            co_return;
        remember(drive);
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
        // Offline or the service failing: the user goes on in the drive left last time,
        // from what is kept of it (the cached tree, the mirror), as it was last read.
        if (const std::optional<Drive> copy = m_repository.rememberedDriveCopy()) {
            publish(ActiveDriveLoaded { *copy });
            co_return;
        }
        // Without a copy, the personal drive for now; the remembered one is found again
        // on the next launch.
        co_await loadPersonal(RememberPersonalDrive::no);
        co_return;
    }
    try {
        m_repository.clearLastDriveId();
    } catch (const std::exception& error) {
        publishFailure(error);
        co_return;
    }
    QCoro::Task<bool> resuming = loadTokenOrganizationDrive();
    const bool resumed = co_await std::move(resuming);
    if (!alive || resumed)
        co_return;
    co_await loadPersonal(RememberPersonalDrive::yes);
}

QCoro::Task<bool> ActiveDriveCubit::loadTokenOrganizationDrive()
{
    const LifetimeGuard::Watch alive = watch();
    QCoro::Task<std::optional<QString>> reading = m_workspaceContext.activeOrganizationId();
    const std::optional<QString> orgId = co_await std::move(reading);
    if (!alive || !orgId)
        co_return false;
    std::optional<Drive> found;
    try {
        QCoro::Task<QList<Drive>> listing = m_repository.listMyDrives();
        const QList<Drive> drives = co_await std::move(listing);
        for (const Drive& drive : drives) {
            if (drive.type == DriveType::organization && drive.organizationId
                && drive.organizationId->compare(*orgId, Qt::CaseInsensitive) == 0) {
                found = drive;
                break;
            }
        }
    } catch (const std::exception&) {
        // The personal drive takes over, as without an organization.
    }
    if (!alive || !found)
        co_return false;
    try {
        remember(*found);
    } catch (const std::exception&) {
        // Not remembered: the next sign-in finds it again through the token.
    }
    QCoro::Task<> aligning = m_workspaceContext.alignToDrive(*found);
    co_await std::move(aligning);
    if (!alive)
        co_return true;
    Q_EMIT leavingDrive();
    publish(ActiveDriveLoaded { *found });
    co_return true;
}

QCoro::Task<> ActiveDriveCubit::loadPersonalDrive()
{
    return loadPersonal(RememberPersonalDrive::yes);
}

QCoro::Task<> ActiveDriveCubit::loadPersonal(RememberPersonalDrive rememberIt)
{
    const LifetimeGuard::Watch alive = watch();
    publish(ActiveDriveLoading {});
    try {
        const Drive drive = co_await m_repository.getMyDrive();
        if (!alive)
            co_return;
        if (rememberIt == RememberPersonalDrive::yes)
            remember(drive);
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
        remember(drive);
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

void ActiveDriveCubit::remember(const Drive& drive)
{
    m_repository.writeLastDriveId(drive.id);
    m_repository.keepDriveCopy(drive);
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

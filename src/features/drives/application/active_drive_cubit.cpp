#include "features/drives/application/active_drive_cubit.h"

#include "features/drives/application/workspace_context_service.h"
#include "features/drives/domain/drive_repository.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/permission_cache_service.h"

#include <QPointer>

namespace korvane {

ActiveDriveCubit::ActiveDriveCubit(DriveRepository& repository, PermissionCacheService& permissionCache,
    NavigationHistoryCubit& navigationHistory, WorkspaceContextService& workspaceContext, QObject* parent)
    : StateHolder<ActiveDriveState>(ActiveDriveInitial {}, parent)
    , m_repository(repository)
    , m_permissionCache(permissionCache)
    , m_navigationHistory(navigationHistory)
    , m_workspaceContext(workspaceContext)
{
}

void ActiveDriveCubit::forgetDriveContext()
{
    m_permissionCache.clear();
    m_navigationHistory.clear();
}

void ActiveDriveCubit::publishFailure(const std::exception& error)
{
    publish(ActiveDriveError { failureFromError(error) });
}

QCoro::Task<> ActiveDriveCubit::bootstrap()
{
    QPointer<ActiveDriveCubit> self(this);
    publish(ActiveDriveLoading {});
    const std::optional<QString> lastId = m_repository.readLastDriveId();
    if (lastId) {
        bool gone = false;
        try {
            const Drive drive = co_await m_repository.getDrive(*lastId);
            if (!self || isClosed())
                co_return;
            m_repository.writeLastDriveId(drive.id);
            co_await m_workspaceContext.alignToDrive(drive);
            if (!self || isClosed())
                co_return;
            // The session resumes in the drive it left, so its history stays.
            publish(ActiveDriveLoaded { drive });
            co_return;
        } catch (const NotFoundFailure&) {
            gone = true;
        } catch (const std::exception& error) {
            if (!self || isClosed())
                co_return;
            publishFailure(error);
            co_return;
        }
        if (!self || isClosed())
            co_return;
        if (gone) {
            try {
                m_repository.clearLastDriveId();
            } catch (const std::exception& error) {
                publishFailure(error);
                co_return;
            }
        }
    }
    co_await loadPersonalDrive();
}

QCoro::Task<> ActiveDriveCubit::loadPersonalDrive()
{
    QPointer<ActiveDriveCubit> self(this);
    publish(ActiveDriveLoading {});
    try {
        const Drive drive = co_await m_repository.getMyDrive();
        if (!self || isClosed())
            co_return;
        m_repository.writeLastDriveId(drive.id);
        co_await m_workspaceContext.alignToDrive(drive);
        if (!self || isClosed())
            co_return;
        forgetDriveContext();
        publish(ActiveDriveLoaded { drive });
    } catch (const std::exception& error) {
        if (!self || isClosed())
            co_return;
        publishFailure(error);
    }
}

QCoro::Task<> ActiveDriveCubit::select(QString driveId)
{
    QPointer<ActiveDriveCubit> self(this);
    publish(ActiveDriveLoading {});
    try {
        const Drive drive = co_await m_repository.getDrive(driveId);
        if (!self || isClosed())
            co_return;
        m_repository.writeLastDriveId(drive.id);
        co_await m_workspaceContext.alignToDrive(drive);
        if (!self || isClosed())
            co_return;
        forgetDriveContext();
        publish(ActiveDriveLoaded { drive });
    } catch (const std::exception& error) {
        if (!self || isClosed())
            co_return;
        publishFailure(error);
    }
}

void ActiveDriveCubit::reset()
{
    forgetDriveContext();
    // Published first so sign-out goes on even when the preference store cannot save.
    publish(ActiveDriveMissing {});
    m_repository.clearLastDriveId();
}

} // namespace korvane

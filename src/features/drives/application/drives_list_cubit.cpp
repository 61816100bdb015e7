/*
 * Loads the user's drives and publishes each stage as a state: loading first, then the list or the
 * failure.
 */
#include "features/drives/application/drives_list_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/drives/domain/drive_repository.h"

namespace korvane {

DrivesListCubit::DrivesListCubit(DriveRepository& repository, QObject* parent)
    : StateHolder<DrivesListState>(DrivesListInitial {}, parent)
    , m_repository(repository)
{
}

QCoro::Task<> DrivesListCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(DrivesListLoading {});
    try {
        QList<Drive> drives = co_await m_repository.listMyDrives();
        // The cubit may be gone once the call resumes, so the watch is asked before any member is
        // used.
        if (!alive)
            co_return;
        publish(DrivesListLoaded { std::move(drives) });
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        publish(DrivesListError { failureFromError(error) });
    }
}

} // namespace korvane

#include "moc_drives_list_cubit.cpp"

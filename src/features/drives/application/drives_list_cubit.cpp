#include "features/drives/application/drives_list_cubit.h"

#include "features/drives/domain/drive_repository.h"

#include <QPointer>

namespace korvane {

DrivesListCubit::DrivesListCubit(DriveRepository& repository, QObject* parent)
    : StateHolder<DrivesListState>(DrivesListInitial {}, parent)
    , m_repository(repository)
{
}

QCoro::Task<> DrivesListCubit::load()
{
    QPointer<DrivesListCubit> self(this);
    publish(DrivesListLoading {});
    try {
        QList<Drive> drives = co_await m_repository.listMyDrives();
        if (!self || isClosed())
            co_return;
        publish(DrivesListLoaded { std::move(drives) });
    } catch (const std::exception& error) {
        if (!self || isClosed())
            co_return;
        publish(DrivesListError { failureFromError(error) });
    }
}

} // namespace korvane

#include "moc_drives_list_cubit.cpp"

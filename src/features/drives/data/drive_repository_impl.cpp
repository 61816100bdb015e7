#include "features/drives/data/drive_repository_impl.h"

#include "features/drives/data/drive_remote_datasource.h"
#include "platform_adapter/preferences.h"

namespace korvane {

const QString DriveRepositoryImpl::kLastDriveIdKey = QStringLiteral("korvane.last_drive_id");

DriveRepositoryImpl::DriveRepositoryImpl(DriveRemoteDatasource& remote, Preferences& preferences)
    : m_remote(remote)
    , m_preferences(preferences)
{
}

QCoro::Task<Drive> DriveRepositoryImpl::getMyDrive()
{
    const DriveDto dto = co_await m_remote.getMyDrive();
    co_return dto.toDomain();
}

QCoro::Task<Drive> DriveRepositoryImpl::getDrive(QString id)
{
    const DriveDto dto = co_await m_remote.getDrive(id);
    co_return dto.toDomain();
}

QCoro::Task<QList<Drive>> DriveRepositoryImpl::listMyDrives()
{
    const QList<DriveDto> dtos = co_await m_remote.listMyDrives();
    QList<Drive> drives;
    drives.reserve(dtos.size());
    for (const DriveDto& dto : dtos)
        drives.append(dto.toDomain());
    co_return drives;
}

std::optional<QString> DriveRepositoryImpl::readLastDriveId() const
{
    const std::optional<QString> id = m_preferences.getString(kLastDriveIdKey);
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

void DriveRepositoryImpl::writeLastDriveId(const QString& id)
{
    m_preferences.setString(kLastDriveIdKey, id);
}

void DriveRepositoryImpl::clearLastDriveId()
{
    m_preferences.remove(kLastDriveIdKey);
}

} // namespace korvane

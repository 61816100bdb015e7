/*
 * Fetches drives through the remote datasource, turning its DTOs into domain drives, and keeps the
 * last used drive in preferences. Two entries work together there: the drive's id and a JSON copy
 * of the drive. They are written by separate calls, so at a given moment the copy may be of
 * another drive than the id names. Reading the copy back therefore compares the two before handing
 * it out.
 */
#include "features/drives/data/drive_repository_impl.h"

#include "features/drives/data/drive_dto.h"
#include "features/drives/data/drive_remote_datasource.h"
#include "platform_adapter/preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace korvane {

const QString DriveRepositoryImpl::kLastDriveIdKey = QStringLiteral("korvane.last_drive_id");
const QString DriveRepositoryImpl::kLastDriveCopyKey = QStringLiteral("korvane.last_drive_copy");

namespace {

// The two known texts are the ones driveTypeFromWire accepts; "UNKNOWN" matches neither, so that
// function turns it back into unknown.
QString driveTypeWire(DriveType type)
{
    switch (type) {
    case DriveType::personal:
        return QStringLiteral("PERSONAL");
    case DriveType::organization:
        return QStringLiteral("ORGANIZATION");
    case DriveType::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// rememberedDriveCopy passes this object to DriveDto::fromJson, so the member names and kinds must
// stay the ones it reads.
QJsonObject driveCopyJson(const Drive& drive)
{
    // The byte counts are stored as doubles, which hold whole numbers exactly up to 2^53.
    QJsonObject json { { QStringLiteral("id"), drive.id }, { QStringLiteral("name"), drive.name },
        { QStringLiteral("type"), driveTypeWire(drive.type) }, { QStringLiteral("ownerUserId"), drive.ownerUserId },
        { QStringLiteral("quotaBytes"), double(drive.quotaBytes) }, { QStringLiteral("usedBytes"), double(drive.usedBytes) } };
    // An absent optional is left out, not written as an empty text, so it stays distinct from a
    // present one.
    if (drive.rootItemId)
        json.insert(QStringLiteral("rootItemId"), *drive.rootItemId);
    if (drive.organizationId)
        json.insert(QStringLiteral("organizationId"), *drive.organizationId);
    return json;
}

} // namespace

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
    m_preferences.remove(kLastDriveCopyKey);
}

// Replaces the one stored copy and leaves the remembered id alone; writeLastDriveId has to name
// the same drive for the copy to be returned.
void DriveRepositoryImpl::keepDriveCopy(const Drive& drive)
{
    m_preferences.setString(
        kLastDriveCopyKey, QString::fromUtf8(QJsonDocument(driveCopyJson(drive)).toJson(QJsonDocument::Compact)));
}

std::optional<Drive> DriveRepositoryImpl::rememberedDriveCopy() const
{
    const std::optional<QString> remembered = readLastDriveId();
    const std::optional<QString> stored = m_preferences.getString(kLastDriveCopyKey);
    if (!remembered || !stored)
        return std::nullopt;
    // Broken text gives a null document, for which isObject() is false, so it ends here without an
    // exception.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    try {
        const Drive drive = DriveDto::fromJson(document.object()).toDomain();
        // With a copy of "a" kept and "b" then written as the last id, this gives nothing until a
        // copy of "b" is kept.
        if (drive.id != *remembered)
            return std::nullopt;
        return drive;
    } catch (const std::exception&) {
        // A copy nobody can read is as good as none.
        return std::nullopt;
    }
}

} // namespace korvane

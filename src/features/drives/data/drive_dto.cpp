/*
 * Reads a drive from the service's JSON and converts it to the domain type. A missing or null
 * field takes a default, except the id, while a value of the wrong type throws, so no half-read
 * drive is returned.
 */
#include "features/drives/data/drive_dto.h"

#include "core/common/json_reader.h"

#include <cmath>

namespace korvane {

namespace {

bool driveDtoAbsent(const QJsonValue& value)
{
    // A key that is not in the object reads as undefined, so both cases count as absent.
    return value.isUndefined() || value.isNull();
}

std::optional<QString> driveDtoText(const QJsonObject& o, QStringView key)
{
    const QJsonValue value = o.value(key);
    if (driveDtoAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

qint64 driveDtoWhole(const QJsonObject& o, QStringView key)
{
    const QJsonValue value = o.value(key);
    if (driveDtoAbsent(value))
        return 0;
    if (!value.isDouble())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    // Fractions are cut towards zero: 12.9 gives 12. The bound below stays under the qint64
    // maximum of about 9.22e18.
    const double number = std::trunc(value.toDouble());
    // Out-of-range numbers would be undefined as a cast; bound them first.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
        throw json::JsonFormatError(QStringLiteral("\"%1\" is out of range").arg(key));
    return qint64(number);
}

} // namespace

DriveDto DriveDto::fromJson(const QJsonObject& json)
{
    DriveDto dto;
    const std::optional<QString> id = driveDtoText(json, u"id");
    // Without an id the drive could not be asked for again, so there is no default.
    if (!id)
        throw json::JsonFormatError(QStringLiteral("\"id\" is missing"));
    dto.id = *id;
    dto.name = driveDtoText(json, u"name").value_or(QStringLiteral("Drive"));
    dto.type = driveDtoText(json, u"type").value_or(QStringLiteral("UNKNOWN"));
    dto.ownerUserId = driveDtoText(json, u"ownerUserId").value_or(QString());
    dto.quotaBytes = driveDtoWhole(json, u"quotaBytes");
    dto.usedBytes = driveDtoWhole(json, u"usedBytes");
    dto.rootItemId = driveDtoText(json, u"rootItemId");
    dto.organizationId = driveDtoText(json, u"organizationId");
    return dto;
}

Drive DriveDto::toDomain() const
{
    // Values go by position and neighbours share types, so swapping the two byte counts would
    // still compile.
    return Drive { id, name, driveTypeFromWire(type), ownerUserId, quotaBytes, usedBytes, rootItemId, organizationId };
}

} // namespace korvane

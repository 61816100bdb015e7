#include "features/files/data/drive_item_dto.h"

#include "core/common/clock.h"
#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <cmath>

namespace korvane {

namespace {

// QJsonObject::value gives Undefined for a missing key, so a missing member and an explicit null
// count the same.
bool absent(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    return value.isUndefined() || value.isNull();
}

// The message names the member and the expected type but leaves its value out, since listings
// carry this text on as the reason for an unreadable entry.
[[noreturn]] void wrongType(QStringView key, const char* expected)
{
    throw json::JsonFormatError(QStringLiteral("\"%1\" is not a %2").arg(key, QLatin1String(expected)));
}

std::optional<QString> strictString(const QJsonObject& json, QStringView key)
{
    if (absent(json, key))
        return std::nullopt;
    const QJsonValue value = json.value(key);
    if (!value.isString())
        wrongType(key, "string");
    return value.toString();
}

// A number of any form, truncated to a 64-bit integer.
std::optional<qint64> strictTruncated(const QJsonObject& json, QStringView key)
{
    if (absent(json, key))
        return std::nullopt;
    const QJsonValue value = json.value(key);
    if (!value.isDouble())
        wrongType(key, "number");
    const double number = value.toDouble();
    // The bound sits just below 2^63 (about 9.223e18), because converting a double outside the
    // qint64 range is undefined. Truncation goes toward zero: 12.9 gives 12 and -1.5 gives -1.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        wrongType(key, "64-bit number");
    return qint64(std::trunc(number));
}

std::optional<bool> strictBool(const QJsonObject& json, QStringView key)
{
    if (absent(json, key))
        return std::nullopt;
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        wrongType(key, "boolean");
    return value.toBool();
}

// Matching is exact and case-sensitive; a missing or unrecognised status gives Pending, so a new
// wire value does not fail the item.
ScanStatus scanFromWire(const std::optional<QString>& wire)
{
    if (!wire)
        return ScanStatus::Pending;
    if (*wire == u"SCANNING")
        return ScanStatus::Scanning;
    if (*wire == u"CLEAN")
        return ScanStatus::Clean;
    if (*wire == u"INFECTED")
        return ScanStatus::Infected;
    if (*wire == u"SCAN_FAILED")
        return ScanStatus::ScanFailed;
    if (*wire == u"SKIPPED")
        return ScanStatus::Skipped;
    return ScanStatus::Pending;
}

DlpStatus dlpFromWire(const std::optional<QString>& wire)
{
    if (!wire)
        return DlpStatus::Unknown;
    if (*wire == u"CLEAN")
        return DlpStatus::Clean;
    if (*wire == u"FLAGGED")
        return DlpStatus::Flagged;
    if (*wire == u"BLOCKED")
        return DlpStatus::Blocked;
    return DlpStatus::Unknown;
}

} // namespace

DriveItemDto DriveItemDto::fromJson(const QJsonObject& json, const Clock& clock)
{
    // Unlike the other members, a null "id" fails too; an empty string passes.
    const QJsonValue id = json.value(u"id");
    if (!id.isString())
        throw json::JsonFormatError(QStringLiteral("\"id\" is missing or not a string"));
    DriveItemDto dto;
    dto.id = id.toString();
    dto.driveId = strictString(json, u"driveId").value_or(QString());
    dto.name = strictString(json, u"name").value_or(QString());
    dto.type = strictString(json, u"type").value_or(QStringLiteral("FILE"));
    dto.parentId = strictString(json, u"parentId");
    // "size" is read only when "sizeBytes" is absent or null.
    const std::optional<qint64> sizeBytes = strictTruncated(json, u"sizeBytes");
    dto.sizeBytes = sizeBytes ? *sizeBytes : strictTruncated(json, u"size").value_or(0);
    dto.mimeType = strictString(json, u"mimeType");
    // Read once, so an item missing both dates gets two equal ones.
    const QString now = toIsoUtc(clock.nowUtc());
    dto.createdAt = strictString(json, u"createdAt").value_or(now);
    dto.updatedAt = strictString(json, u"updatedAt").value_or(now);
    dto.scanStatus = strictString(json, u"scanStatus");
    dto.dlpStatus = strictString(json, u"dlpStatus");
    dto.contentHash = strictString(json, u"contentHash");
    dto.currentVersion = strictTruncated(json, u"currentVersion").value_or(1);
    dto.shared = strictBool(json, u"shared").value_or(false);
    return dto;
}

DriveItemDto DriveItemDto::fromJson(const QJsonObject& json)
{
    return fromJson(json, SystemClock::instance());
}

DriveItem DriveItemDto::toDomain(const Clock& clock) const
{
    DriveItem item;
    item.id = id;
    item.driveId = driveId;
    item.name = name;
    // Only the exact text "FOLDER" makes a folder; other types become files.
    item.kind = type == u"FOLDER" ? ItemKind::Folder : ItemKind::File;
    item.parentId = parentId;
    item.size = sizeBytes;
    item.mimeType = mimeType;
    item.createdAt = parseIsoDateTime(createdAt).value_or(clock.nowUtc());
    item.updatedAt = parseIsoDateTime(updatedAt).value_or(clock.nowUtc());
    item.scanStatus = scanFromWire(scanStatus);
    item.dlpStatus = dlpFromWire(dlpStatus);
    item.contentHash = contentHash;
    item.currentVersion = currentVersion;
    // The DTO has no member for local sync state, so these two start from fixed values.
    item.syncStatus = ItemSyncStatus::Unknown;
    item.localDirty = false;
    item.shared = shared;
    return item;
}

DriveItem DriveItemDto::toDomain() const
{
    return toDomain(SystemClock::instance());
}

} // namespace korvane

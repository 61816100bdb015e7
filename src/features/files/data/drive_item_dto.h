#pragma once

#include "shared_models/drive_item.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

class Clock;

// A drive item as the service sends it. Every member but "id" may be absent; a member
// present with another JSON type than its own makes decoding fail
// (json::JsonFormatError).
struct DriveItemDto {
    QString id;
    QString driveId;
    QString name;
    QString type = QStringLiteral("FILE");
    std::optional<QString> parentId;
    qint64 sizeBytes = 0;
    std::optional<QString> mimeType;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> scanStatus;
    std::optional<QString> dlpStatus;
    std::optional<QString> contentHash;
    qint64 currentVersion = 1;
    bool shared = false;

    // Missing dates take the clock's current time.
    static DriveItemDto fromJson(const QJsonObject& json, const Clock& clock);
    static DriveItemDto fromJson(const QJsonObject& json);
    // Dates that do not parse take the clock's current time.
    DriveItem toDomain(const Clock& clock) const;
    DriveItem toDomain() const;

    bool operator==(const DriveItemDto&) const = default;
};

} // namespace korvane

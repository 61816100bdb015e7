#pragma once

#include "features/drives/domain/drive.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// A drive as the service sends it.
struct DriveDto {
    QString id;
    QString name;
    QString type;
    QString ownerUserId;
    qint64 quotaBytes = 0;
    qint64 usedBytes = 0;
    std::optional<QString> rootItemId;
    std::optional<QString> organizationId;

    // Throws json::JsonFormatError (not a Failure) without "id" or for a member of
    // the wrong kind.
    static DriveDto fromJson(const QJsonObject& json);
    Drive toDomain() const;
};

} // namespace korvane

#pragma once

#include "features/drives/domain/drive_type.h"

#include <QString>
#include <optional>

namespace korvane {

// One drive the user can work in: the personal drive or an organization's drive.
struct Drive {
    QString id;
    QString name;
    DriveType type = DriveType::unknown;
    QString ownerUserId;
    qint64 quotaBytes = 0;
    qint64 usedBytes = 0;
    std::optional<QString> rootItemId;
    std::optional<QString> organizationId;

    // Share of the quota in use, within 0..1; 0 without a quota.
    double usageRatio() const;

    bool operator==(const Drive&) const = default;
};

} // namespace korvane

#pragma once

#include "shared_models/drive_item.h"

#include <QDateTime>
#include <QString>

namespace korvane {

// An item shared with the user or by the user, with the facts of its share.
struct SharedItem {
    DriveItem item;
    // The role given, as the service writes it.
    QString permission = QStringLiteral("VIEW");
    QString sharedByUserId;
    QDateTime sharedAt;
    bool publicLink = false;
    int recipientCount = 0;

    bool operator==(const SharedItem&) const = default;
};

} // namespace korvane

#pragma once

#include "core/explorer/sync_mode.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// Where the sync of the active drive stands, for the banners, the tray and the status
// bar. The counters and the last success time stay through a failed cycle.
struct SyncStatusState {
    SyncMode mode = SyncMode::idle;
    std::optional<QDateTime> lastSyncAt;
    std::optional<qint64> cursor;
    std::optional<QString> errorMessage;
    int illegalNameCount = 0;
    int caseCollisionCount = 0;
    int nameTooLongCount = 0;
    int symbolicLinkCount = 0;
    int quotaBlockedCount = 0;
    int permissionBlockedCount = 0;
    int refusedDeletionCount = 0;

    SyncStatusState withMode(SyncMode next) const
    {
        SyncStatusState copy = *this;
        copy.mode = next;
        return copy;
    }

    bool operator==(const SyncStatusState&) const = default;
};

} // namespace korvane

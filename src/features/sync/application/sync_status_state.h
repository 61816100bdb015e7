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
    // Files the service reports infected or blocked, which the mirror does not write.
    int securityBlockedCount = 0;
    int quotaBlockedCount = 0;
    int permissionBlockedCount = 0;
    int refusedDeletionCount = 0;
    // Outbox entries other than quota and permission refusals that used up their attempts.
    int failedPushCount = 0;
    // Why the local mirror is behind the service, in the user's words; none while it follows.
    std::optional<QString> mirrorError;

    // Items that sync leaves as they are until something changes: what the mirror cannot
    // create or delete here and the local changes the service refused.
    int unsyncedCount() const
    {
        return illegalNameCount + caseCollisionCount + nameTooLongCount + symbolicLinkCount + securityBlockedCount
            + refusedDeletionCount
            + quotaBlockedCount + permissionBlockedCount + failedPushCount;
    }

    // What the user is told when sync needs their attention beyond a failed cycle.
    std::optional<QString> problemText() const
    {
        if (mirrorError)
            return mirrorError;
        if (failedPushCount == 1)
            return QStringLiteral("1 modification n'a pas pu être envoyée");
        if (failedPushCount > 1)
            return QStringLiteral("%1 modifications n'ont pas pu être envoyées").arg(failedPushCount);
        return std::nullopt;
    }

    SyncStatusState withMode(SyncMode next) const
    {
        SyncStatusState copy = *this;
        copy.mode = next;
        return copy;
    }

    bool operator==(const SyncStatusState&) const = default;
};

} // namespace korvane

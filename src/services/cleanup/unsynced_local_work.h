#pragma once

#include <QtGlobal>

namespace korvane {

// Local work the service does not have yet, which emptying the local database drops.
struct UnsyncedLocalWork {
    // Outbox entries not delivered (neither done nor cancelled): local edits, renames,
    // moves and deletions still to push.
    qint64 unpushedEdits = 0;
    // Uploads neither done nor cancelled (queued, running, paused or failed).
    qint64 queuedUploads = 0;

    bool isEmpty() const { return unpushedEdits == 0 && queuedUploads == 0; }
    // No more of either kind than in approved.
    bool fitsWithin(const UnsyncedLocalWork& approved) const
    {
        return unpushedEdits <= approved.unpushedEdits && queuedUploads <= approved.queuedUploads;
    }
    bool operator==(const UnsyncedLocalWork&) const = default;
};

} // namespace korvane

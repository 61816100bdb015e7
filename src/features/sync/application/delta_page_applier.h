#pragma once

#include "features/sync/data/delta_page.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class DbConnection;

// What applying one page needs to know, fixed before the page reaches the database
// worker: everything here is read there, on another thread.
struct DeltaApplyContext {
    QString driveId;
    QDateTime now;
    // The signed-in user, for access revocations; none applies no revocation.
    std::optional<QString> currentUserId;
    bool detectConflicts = false;
    bool recordRemoteSnapshots = false;
    // Test hook, called on the worker after each change of the page was taken in (the
    // row of a change that names its item may wait to be written with the next ones).
    std::function<void(const DeltaChangeDto&)> afterChange;
    // Whose tables the pass began on: a page fetched for an account that has since left
    // is refused whole (TablesChangedHands) rather than written into another's rows.
    std::optional<QString> tablesOwner;
};

// Applies the changes of one page, in order, to drive_items (and conflict_records and
// remote_snapshots when asked), inside the caller's transaction.
class DeltaPageApplier {
public:
    static void applyOn(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page);
    // The same for a page of a snapshot: returns the ids of the items the page names and
    // did not delete, for the snapshot's sweep.
    static QSet<QString> applySnapshotPageOn(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page);

    // After a complete snapshot: removes the drive's cached rows the snapshot did not
    // name, except the root, rows with local edits and rows with outbox entries still
    // to push. Returns how many were removed.
    static int removeUnseenOn(DbConnection& db, const QString& driveId, const QSet<QString>& seen);
};

} // namespace korvane

/*
 * Brings the cached tree of one drive up to the server's state in one pass. The pass reads who
 * owns the tables and the drive's stored sync state, pages through a snapshot if that state is
 * incomplete, then pulls changes from the stored cursor. Writes go to the database as closures
 * that hold their own copies of what they need, the owner included. A snapshot too long for one
 * pass leaves its place in m_unfinishedSnapshots, in memory, while the flag in sync_states sends
 * the next pass back to it.
 */
#include "features/sync/application/delta_sync_service.h"

#include "core/common/clock.h"
#include "data_engine/account_state_store.h"
#include "data_engine/drive_tree_store.h"
#include "features/sync/data/delta_sync_remote_datasource.h"
#include "features/sync/domain/sync_log.h"
#include "shared_models/failure.h"

namespace korvane {

namespace {

const QString kCursorExpired = QStringLiteral("CURSOR_EXPIRED");

SyncStatesCompanion syncStateOf(const QString& driveId)
{
    return SyncStatesCompanion::insert({ .driveId = driveId });
}

} // namespace

DeltaSyncService::DeltaSyncService(DeltaSyncRemoteDatasource& remote, DriveTreeStore& tree, const Clock& clock,
    ConflictDetector* conflicts, RemoteSnapshotStore* snapshots, CurrentUserId currentUserId)
    : m_remote(remote)
    , m_tree(tree)
    , m_clock(clock)
    , m_conflicts(conflicts)
    , m_snapshots(snapshots)
    , m_currentUserId(std::move(currentUserId))
{
}

bool DeltaSyncService::isCursorExpired(const Failure& failure)
{
    // The code is compared just for these five kinds; any other kind is no expiry, whatever code
    // it carries.
    switch (failure.kind()) {
    case FailureKind::Validation:
    case FailureKind::Conflict:
    case FailureKind::PolicyBlocked:
    case FailureKind::PayloadTooLarge:
    case FailureKind::Gone:
        return failure.code() == kCursorExpired;
    default:
        return false;
    }
}

DeltaApplyContext DeltaSyncService::applyContext(const QString& driveId, const std::optional<QString>& owner) const
{
    // Built anew for each page before the commit, so the worker gets plain values for the time and
    // the user. An empty user function would throw if called, hence the test.
    return DeltaApplyContext {
        .driveId = driveId,
        .now = m_clock.nowUtc(),
        .currentUserId = m_currentUserId ? m_currentUserId() : std::nullopt,
        .detectConflicts = m_conflicts != nullptr,
        .recordRemoteSnapshots = m_snapshots != nullptr,
        .afterChange = m_afterChange,
        .tablesOwner = owner,
    };
}

QCoro::Task<DeltaSyncResult> DeltaSyncService::sync(QString driveId)
{
    // Read first, so that a sign-in queued after this pass began cannot come before it.
    const std::optional<QString> owner = co_await m_tree.tablesOwner();
    if (m_currentUserId)
        AccountStateStore::requireSignedInHolds(owner, m_currentUserId());
    const SyncState state = co_await m_tree.syncState(driveId);
    if (!state.snapshotComplete) {
        const bool complete = co_await runSnapshot(driveId, owner);
        if (!complete) {
            DeltaSyncResult pending = co_await unchanged(driveId);
            co_return pending;
        }
    }
    // Only an expired cursor leaves this block without returning or throwing.
    try {
        DeltaSyncResult result = co_await runDelta(driveId, owner);
        co_return result;
    } catch (const Failure& failure) {
        // co_await is not allowed inside a handler, so the recovery waits below the try block; any
        // other failure goes on to the caller.
        if (!isCursorExpired(failure))
            throw;
    }
    qCInfo(lcLocalSync) << "Delta cursor expired: full snapshot of drive" << driveId;
    // Stored before the first page is fetched: if the snapshot then fails, the next pass finds
    // snapshotComplete false and starts with a snapshot instead of trying the expired cursor
    // again.
    co_await markSnapshotNeeded(driveId, owner);
    const bool complete = co_await runSnapshot(driveId, owner);
    if (!complete) {
        DeltaSyncResult pending = co_await unchanged(driveId);
        co_return pending;
    }
    // Outside the try block, so a second expiry reaches the caller rather than starting another
    // snapshot.
    DeltaSyncResult again = co_await runDelta(driveId, owner);
    co_return again;
}

QCoro::Task<DeltaSyncResult> DeltaSyncService::unchanged(QString driveId)
{
    const SyncState state = co_await m_tree.syncState(driveId);
    co_return DeltaSyncResult { .applied = 0, .cursor = state.deltaCursor };
}

QCoro::Task<> DeltaSyncService::markSnapshotNeeded(QString driveId, std::optional<QString> owner)
{
    SyncStatesCompanion row = syncStateOf(driveId);
    row.snapshotComplete = false;
    row.phase = QStringLiteral("snapshot");
    std::function<void(DbConnection&)> write = [row = std::move(row), owner = std::move(owner)](DbConnection& db) {
        AccountStateStore::requireOwnerOn(db, owner);
        DriveTreeStore::writeSyncStateOn(db, row);
    };
    co_await m_tree.commit(std::move(write));
}

QCoro::Task<bool> DeltaSyncService::runSnapshot(QString driveId, std::optional<QString> owner)
{
    // Taken out while the pass runs: a failing page drops it, so the next pass starts
    // the snapshot again from its first page.
    SnapshotProgress progress = m_unfinishedSnapshots.take(driveId);
    bool hasMore = true;
    for (int pagesRead = 0; hasMore; ++pagesRead) {
        // Tested only while hasMore holds: from page 0, a snapshot of exactly 200 pages completes,
        // while one of 201 stops here with nextPage at 200 and reads that last page in the next
        // pass.
        if (pagesRead == kMaxPagesPerPass) {
            // Not complete: marking it so would start deltas from a tree missing the rest.
            qCInfo(lcLocalSync) << "Snapshot of drive" << driveId << "continues at page" << progress.nextPage;
            // Kept before the awaited write, so the progress survives if that write throws.
            m_unfinishedSnapshots.insert(driveId, std::move(progress));
            co_await markSnapshotNeeded(driveId, owner);
            co_return false;
        }
        const int pageNumber = progress.nextPage;
        const std::optional<qint64> cursor = progress.cursor;
        DeltaPage page = co_await m_remote.getSnapshot(driveId, pageNumber, cursor);
        hasMore = page.hasMore;
        const qint64 nextCursor = page.nextCursor;
        std::function<QSet<QString>(DbConnection&)> apply
            = [context = applyContext(driveId, owner), page = std::move(page)](
                  DbConnection& db) { return DeltaPageApplier::applySnapshotPageOn(db, context, page); };
        const QSet<QString> seen = co_await m_tree.commitPage(std::move(apply));
        progress.seen.unite(seen);
        // The first page's cursor is held for the whole snapshot and sent with each later page.
        // Deltas start from it: if page 0 says 50 and a later page 60, the changes after 50 are
        // still asked for.
        if (!progress.cursor)
            progress.cursor = nextCursor;
        ++progress.nextPage;
    }

    const QDateTime now = m_clock.nowUtc();
    std::function<void(DbConnection&)> finish = [driveId, owner, cursor = progress.cursor.value_or(0),
                                                    seen = std::move(progress.seen), now](DbConnection& db) {
        AccountStateStore::requireOwnerOn(db, owner);
        // The sweep needs the ids of all pages, those read in earlier passes included: with a
        // partial set it would remove rows whose page had merely not been counted. The cursor and
        // the flag are written after it, in the same closure.
        DeltaPageApplier::removeUnseenOn(db, driveId, seen);
        SyncStatesCompanion row = syncStateOf(driveId);
        row.deltaCursor = cursor;
        row.snapshotComplete = true;
        row.lastSyncAt = now;
        row.phase = QStringLiteral("delta");
        DriveTreeStore::writeSyncStateOn(db, row);
    };
    co_await m_tree.commit(std::move(finish));
    co_return true;
}

QCoro::Task<DeltaSyncResult> DeltaSyncService::runDelta(QString driveId, std::optional<QString> owner)
{
    const SyncState state = co_await m_tree.syncState(driveId);
    qint64 cursor = state.deltaCursor;
    int applied = 0;
    for (int pagesRead = 0; pagesRead < kMaxPagesPerPass; ++pagesRead) {
        DeltaPage page = co_await m_remote.pullDelta(driveId, cursor);
        // Applying such a page would move the stored cursor back, so it is dropped whole and the
        // pass ends with what it has.
        if (page.nextCursor < cursor) {
            qCWarning(lcLocalSync) << "Delta page behind the cursor ignored:" << page.nextCursor << "<" << cursor;
            break;
        }
        const qint64 nextCursor = page.nextCursor;
        const bool hasMore = page.hasMore;
        const int count = int(page.changes.size());
        std::function<void(DbConnection&)> commit
            = [context = applyContext(driveId, owner), page = std::move(page), nextCursor](DbConnection& db) {
                  DeltaPageApplier::applyOn(db, context, page);
                  SyncStatesCompanion row = syncStateOf(context.driveId);
                  row.deltaCursor = nextCursor;
                  row.snapshotComplete = true;
                  row.lastSyncAt = context.now;
                  row.phase = QStringLiteral("idle");
                  DriveTreeStore::writeSyncStateOn(db, row);
              };
        co_await m_tree.commit(std::move(commit));
        applied += count;
        // A page that does not advance is still applied, but it ends the pass even with hasMore
        // set: cursor 40 answered with 40 would only repeat the same request until the page limit.
        const bool stalled = nextCursor == cursor;
        cursor = nextCursor;
        if (!hasMore || stalled)
            break;
    }
    co_return DeltaSyncResult { .applied = applied, .cursor = cursor };
}

} // namespace korvane

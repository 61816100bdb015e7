/*
 * Checks whether a remote change meets local edits and, if it does, has a conflict row written.
 * The check and the insert share one connection handed over by the record store, and the time is
 * read before that work is queued. Listing, lookup, resolving and counting go straight to the
 * store.
 */
#include "features/sync/data/conflict_detector.h"

#include "core/common/clock.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/live_query.h"
#include "data_engine/sync_journal_store.h"

#include <utility>

namespace korvane {

ConflictDetector::ConflictDetector(ConflictRecordStore& records, const Clock& clock)
    : m_records(records)
    , m_clock(clock)
{
}

bool ConflictDetector::evaluateOn(
    DbConnection& db, const QString& changeType, qint64 remoteSeq, const QString& itemId, const QDateTime& now)
{
    const std::optional<DriveItemRow> item = DriveTreeStore::findOn(db, itemId);
    const bool dirty = item && item->localDirty;
    const std::optional<qint64> openEntry = SyncJournalStore::newestOpenEntryOn(db, itemId);
    // Either sign is enough. An item missing from the tree counts as not dirty, so the outbox
    // entry alone decides for it.
    if (!dirty && !openEntry)
        return false;
    const bool removal = changeType.contains(QLatin1String("DELETED")) || changeType.contains(QLatin1String("TRASHED"));
    // "ITEM_TRASHED" is recorded as update_delete, "ITEM_UPDATED" as update_update. A dirty item
    // without an open entry is recorded with an empty openEntry.
    ConflictRecordStore::recordOn(db, itemId, removal ? kUpdateDelete : kUpdateUpdate, openEntry, remoteSeq, now);
    return true;
}

QCoro::Task<bool> ConflictDetector::evaluate(QString changeType, qint64 remoteSeq, QString itemId)
{
    const QDateTime now = m_clock.nowUtc();
    // The lambda must own its strings: this function is not a coroutine, so its parameters are
    // gone once the task is returned.
    return m_records.recordIf([changeType = std::move(changeType), remoteSeq, itemId = std::move(itemId), now](
                                  DbConnection& db) { return evaluateOn(db, changeType, remoteSeq, itemId, now); });
}

QCoro::Task<std::vector<ConflictRow>> ConflictDetector::pending()
{
    return m_records.pending();
}

QCoro::Task<std::optional<ConflictRow>> ConflictDetector::find(qint64 id)
{
    return m_records.find(id);
}

QCoro::Task<> ConflictDetector::resolve(qint64 id, QString resolution)
{
    return m_records.resolve(id, std::move(resolution), m_clock.nowUtc());
}

std::unique_ptr<LiveQuery<qint64>> ConflictDetector::watchPendingCount()
{
    return m_records.watchPendingCount();
}

} // namespace korvane

/*
 * Records sync conflicts as rows that start out pending and later receive a resolution and its
 * time. The functions taking a connection do the work inside a job already on the worker; the
 * task-returning ones queue such a job and hand back its result. Where a decision read from the
 * table must hold until the write that follows, the job is a transaction.
 */
#include "data_engine/conflict_record_store.h"

#include "data_engine/app_database.h"

#include <utility>

namespace korvane {

namespace {
const QString kConflictById = QStringLiteral("\"id\" = ?");
} // namespace

ConflictRecordStore::ConflictRecordStore(AppDatabase& database)
    : m_database(database)
{
}

qint64 ConflictRecordStore::recordOn(DbConnection& db, const QString& itemId, const QString& kind,
    std::optional<qint64> localJournalSeq, std::optional<qint64> remoteSeq, const QDateTime& now)
{
    ConflictRecordsCompanion row
        = ConflictRecordsCompanion::insert({ .itemId = itemId, .kind = kind, .createdAt = now });
    row.localJournalSeq = localJournalSeq;
    row.remoteSeq = remoteSeq;
    row.resolution = kPending;
    return db.insert<ConflictRecordsTable>(row);
}

void ConflictRecordStore::recordOnceOn(DbConnection& db, const QString& itemId, const QString& kind,
    std::optional<qint64> localJournalSeq, const QDateTime& now)
{
    // Only a pending row blocks a new one. Two calls for the same item and kind leave one row, and
    // the second call's journal number is dropped; once that row is resolved, a third call adds
    // another.
    const std::optional<ConflictRow> open = db.selectOne<ConflictRecordsTable>(
        { QStringLiteral("\"item_id\" = ? AND \"kind\" = ? AND \"resolution\" = ?"), { itemId, kind, kPending } });
    if (open)
        return;
    recordOn(db, itemId, kind, localJournalSeq, std::nullopt, now);
}

// Writes whatever state the row is in, so a second call replaces the earlier resolution and time.
// settle() checks for a pending row first.
void ConflictRecordStore::resolveOn(DbConnection& db, qint64 id, const QString& resolution, const QDateTime& now)
{
    ConflictRecordsCompanion change;
    change.resolution = resolution;
    change.resolvedAt = now;
    db.update<ConflictRecordsTable>(change, { kConflictById, { id } });
}

QCoro::Task<qint64> ConflictRecordStore::record(
    QString itemId, QString kind, std::optional<qint64> localJournalSeq, std::optional<qint64> remoteSeq, QDateTime now)
{
    return m_database.run<qint64>(
        [itemId = std::move(itemId), kind = std::move(kind), localJournalSeq, remoteSeq, now](
            DbConnection& db) { return recordOn(db, itemId, kind, localJournalSeq, remoteSeq, now); });
}

QCoro::Task<std::vector<ConflictRow>> ConflictRecordStore::pending()
{
    return m_database.run<std::vector<ConflictRow>>([](DbConnection& db) {
        return db.select<ConflictRecordsTable>({ QStringLiteral("\"resolution\" = ?"), { kPending } });
    });
}

QCoro::Task<std::vector<ConflictRow>> ConflictRecordStore::all()
{
    return m_database.run<std::vector<ConflictRow>>(
        [](DbConnection& db) { return db.select<ConflictRecordsTable>({}, QStringLiteral("\"id\" ASC")); });
}

QCoro::Task<std::optional<ConflictRow>> ConflictRecordStore::find(qint64 id)
{
    return m_database.run<std::optional<ConflictRow>>([id](DbConnection& db) {
        return db.selectOne<ConflictRecordsTable>({ kConflictById, { id } });
    });
}

QCoro::Task<> ConflictRecordStore::resolve(qint64 id, QString resolution, QDateTime now)
{
    return m_database.run<void>(
        [id, resolution = std::move(resolution), now](DbConnection& db) { resolveOn(db, id, resolution, now); });
}

QCoro::Task<> ConflictRecordStore::settle(
    qint64 id, QString resolution, QDateTime now, std::function<void(DbConnection&, const ConflictRow&)> apply)
{
    return m_database.transaction<void>(
        [id, resolution = std::move(resolution), now, apply = std::move(apply)](DbConnection& db) {
            // Read again inside the transaction, because an earlier job may have settled the
            // conflict since the caller saw it. Of two settle() calls queued for one id, the
            // second then finds it resolved and ends without calling apply.
            const std::optional<ConflictRow> row = db.selectOne<ConflictRecordsTable>({ kConflictById, { id } });
            if (!row || row->resolution != kPending)
                return;
            // Runs on the worker thread. If it throws, its writes are rolled back, the row stays
            // pending and the error reaches the caller.
            apply(db, *row);
            resolveOn(db, id, resolution, now);
        });
}

QCoro::Task<bool> ConflictRecordStore::recordIf(std::function<bool(DbConnection&)> decide)
{
    // A false result does not undo what decide wrote; only an exception rolls back.
    return m_database.transaction<bool>(std::move(decide));
}

std::unique_ptr<LiveQuery<qint64>> ConflictRecordStore::watchPendingCount()
{
    return m_database.watch<qint64>({ QStringLiteral("conflict_records") }, [](DbConnection& db) {
        qint64 count = 0;
        // COUNT(*) yields exactly one row even when nothing is pending, so the callback runs once
        // and the count is then 0.
        db.query(QStringLiteral("SELECT COUNT(*) FROM \"conflict_records\" WHERE \"resolution\" = ?"), { kPending },
            [&](Statement& row) { count = row.columnInt64(0); });
        return count;
    });
}

QCoro::Task<std::vector<std::pair<ConflictRow, std::optional<DriveItemRow>>>> ConflictRecordStore::withItems(
    std::vector<ConflictRow> conflicts)
{
    using Paired = std::vector<std::pair<ConflictRow, std::optional<DriveItemRow>>>;
    // One job does all the lookups, sparing a trip to the worker per conflict. The result keeps
    // the input's order and length; a conflict whose item has no row is paired with an empty
    // optional.
    return m_database.run<Paired>([conflicts = std::move(conflicts)](DbConnection& db) {
        Paired paired;
        paired.reserve(conflicts.size());
        for (const ConflictRow& conflict : conflicts)
            paired.emplace_back(
                conflict, db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { conflict.itemId } }));
        return paired;
    });
}

} // namespace korvane

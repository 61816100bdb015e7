#include "features/sync/data/conflict_detector.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

namespace korvane {

ConflictDetector::ConflictDetector(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

std::optional<qint64> ConflictDetector::newestOpenEntryOn(DbConnection& db, const QString& itemId)
{
    std::optional<qint64> seq;
    db.query(QStringLiteral("SELECT MAX(\"seq\") FROM \"sync_journal\" WHERE \"item_id\" = ? "
                            "AND \"state\" IN ('pending', 'inflight', 'failed')"),
        { itemId }, [&](Statement& row) {
            if (!row.columnIsNull(0))
                seq = row.columnInt64(0);
        });
    return seq;
}

void ConflictDetector::recordOn(DbConnection& db, const QString& itemId, const QString& kind,
    std::optional<qint64> localJournalSeq, std::optional<qint64> remoteSeq, const QDateTime& now)
{
    ConflictRecordsCompanion row
        = ConflictRecordsCompanion::insert({ .itemId = itemId, .kind = kind, .createdAt = now });
    row.localJournalSeq = localJournalSeq;
    row.remoteSeq = remoteSeq;
    row.resolution = kPending;
    db.insert<ConflictRecordsTable>(row);
}

bool ConflictDetector::evaluateOn(
    DbConnection& db, const QString& changeType, qint64 remoteSeq, const QString& itemId, const QDateTime& now)
{
    const std::optional<DriveItemRow> item
        = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
    const bool dirty = item && item->localDirty;
    const std::optional<qint64> openEntry = newestOpenEntryOn(db, itemId);
    if (!dirty && !openEntry)
        return false;
    const bool removal = changeType.contains(QLatin1String("DELETED")) || changeType.contains(QLatin1String("TRASHED"));
    recordOn(db, itemId, removal ? kUpdateDelete : kUpdateUpdate, openEntry, remoteSeq, now);
    return true;
}

QCoro::Task<bool> ConflictDetector::evaluate(QString changeType, qint64 remoteSeq, QString itemId)
{
    const QDateTime now = m_clock.nowUtc();
    return m_database.transaction<bool>(
        [changeType = std::move(changeType), remoteSeq, itemId = std::move(itemId), now](
            DbConnection& db) { return evaluateOn(db, changeType, remoteSeq, itemId, now); });
}

QCoro::Task<std::vector<ConflictRow>> ConflictDetector::pending()
{
    return m_database.run<std::vector<ConflictRow>>([](DbConnection& db) {
        return db.select<ConflictRecordsTable>({ QStringLiteral("\"resolution\" = ?"), { kPending } });
    });
}

QCoro::Task<std::optional<ConflictRow>> ConflictDetector::find(qint64 id)
{
    return m_database.run<std::optional<ConflictRow>>([id](DbConnection& db) {
        return db.selectOne<ConflictRecordsTable>({ QStringLiteral("\"id\" = ?"), { id } });
    });
}

void ConflictDetector::resolveOn(DbConnection& db, qint64 id, const QString& resolution, const QDateTime& now)
{
    ConflictRecordsCompanion change;
    change.resolution = resolution;
    change.resolvedAt = now;
    db.update<ConflictRecordsTable>(change, { QStringLiteral("\"id\" = ?"), { id } });
}

QCoro::Task<> ConflictDetector::resolve(qint64 id, QString resolution)
{
    const QDateTime now = m_clock.nowUtc();
    return m_database.run<void>(
        [id, resolution = std::move(resolution), now](DbConnection& db) { resolveOn(db, id, resolution, now); });
}

std::unique_ptr<LiveQuery<qint64>> ConflictDetector::watchPendingCount()
{
    return m_database.watch<qint64>({ QStringLiteral("conflict_records") }, [](DbConnection& db) {
        qint64 count = 0;
        db.query(QStringLiteral("SELECT COUNT(*) FROM \"conflict_records\" WHERE \"resolution\" = 'pending'"), {},
            [&](Statement& row) { count = row.columnInt64(0); });
        return count;
    });
}

} // namespace korvane

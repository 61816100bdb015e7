/*
 * Writes remote_snapshots rows singly or, for a page of changes, collected in memory and sent 64,
 * 8 or 1 to a statement. INSERT OR REPLACE is used throughout, and sequence numbers are not
 * compared, so the order of writes decides which snapshot of an item stays. record() queues its
 * own job, while the functions that take a DbConnection work inside whatever transaction the
 * caller has open on it.
 */
#include "data_engine/remote_snapshot_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/db_connection.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// Rows per statement: a few sizes only, so the connection caches a few statements.
constexpr std::array<int, 3> kSnapshotBatchSizes { 64, 8, 1 };

// ?1 is the time observed, shared by the rows; each row binds four more.
QString snapshotBatchSql(int rows)
{
    QString sql = QStringLiteral("INSERT OR REPLACE INTO \"remote_snapshots\" (\"item_id\", \"remote_etag\", "
                                 "\"remote_seq\", \"remote_parent_id\", \"remote_name\", \"observed_at\") VALUES ");
    for (int row = 0; row < rows; ++row) {
        // Row 0 takes ?2 to ?5 and row 1 takes ?6 to ?9; a statement of 64 rows ends at ?257.
        // flushOn() computes the same numbers and must stay in step.
        const int first = 2 + 4 * row;
        if (row > 0)
            sql += QLatin1String(", ");
        sql += QStringLiteral("(?%1, '', ?%2, ?%3, ?%4, ?1)").arg(first).arg(first + 1).arg(first + 2).arg(first + 3);
    }
    return sql;
}

const QString& snapshotBatchStatement(std::size_t sizeIndex)
{
    // Built on first use and then shared; C++ makes this initialization happen once even with
    // several threads.
    static const std::array<QString, kSnapshotBatchSizes.size()> statements = [] {
        std::array<QString, kSnapshotBatchSizes.size()> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = snapshotBatchSql(kSnapshotBatchSizes[i]);
        return all;
    }();
    return statements[sizeIndex];
}

} // namespace

RemoteSnapshotStore::RemoteSnapshotStore(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

void RemoteSnapshotStore::recordOn(DbConnection& db, const QString& itemId, const std::optional<QString>& name,
    const std::optional<QString>& parentId, qint64 seq, const QDateTime& now)
{
    RemoteSnapshotsCompanion row = RemoteSnapshotsCompanion::insert({ .itemId = itemId, .observedAt = now });
    row.remoteEtag = std::optional<QString>(QString());
    row.remoteSeq = seq;
    row.remoteParentId = parentId;
    row.remoteName = name;
    // A parent or name of none does not preserve the earlier one, because the replace removes the
    // old row whole.
    db.insert<RemoteSnapshotsTable>(row, InsertMode::InsertOrReplace);
}

void RemoteSnapshotStore::recordWithCachedParentOn(DbConnection& db, const QString& itemId,
    const std::optional<QString>& name, qint64 seq, const QDateTime& now)
{
    // The SELECT yields no row when the item is not in drive_items: nothing is written then, and
    // an earlier snapshot stays. The parent is the one held at this moment, so a move must be
    // written to drive_items first to be seen here.
    static const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO \"remote_snapshots\" (\"item_id\", \"remote_etag\", \"remote_seq\", "
        "\"remote_parent_id\", \"remote_name\", \"observed_at\") "
        "SELECT ?1, '', ?2, \"parent_id\", ?3, ?4 FROM \"drive_items\" WHERE \"id\" = ?1");
    Statement statement = db.prepare(sql);
    statement.bind(1, itemId);
    statement.bind(2, seq);
    statement.bind(3, name);
    statement.bind(4, now);
    statement.execute();
}

QCoro::Task<> RemoteSnapshotStore::record(
    QString itemId, std::optional<QString> name, std::optional<QString> parentId, qint64 seq)
{
    const QDateTime now = m_clock.nowUtc();
    return m_database.run<void>([itemId = std::move(itemId), name = std::move(name), parentId = std::move(parentId),
                                    seq, now](DbConnection& db) { recordOn(db, itemId, name, parentId, seq, now); });
}

RemoteSnapshotBatch::RemoteSnapshotBatch(QDateTime observedAt, std::size_t expectedRows)
    : m_observedAt(std::move(observedAt))
{
    m_rows.reserve(expectedRows);
}

void RemoteSnapshotBatch::add(QString itemId, std::optional<QString> name, std::optional<QString> parentId, qint64 seq)
{
    // Only held in memory: the caller has to call flushOn() after the last add().
    m_rows.push_back({ std::move(itemId), std::move(name), std::move(parentId), seq });
}

void RemoteSnapshotBatch::flushOn(DbConnection& db)
{
    // Takes the largest size as often as it fits, then the next: 150 rows go as two of 64, two of
    // 8 and six single ones. The final size of 1 leaves no remainder, and an empty batch runs no
    // statement.
    std::size_t next = 0;
    for (std::size_t sizeIndex = 0; sizeIndex < kSnapshotBatchSizes.size(); ++sizeIndex) {
        const std::size_t size = std::size_t(kSnapshotBatchSizes[sizeIndex]);
        while (m_rows.size() - next >= size) {
            // The Statement ends with each pass and its destructor drops the bindings, so the time
            // is bound again every time.
            Statement statement = db.prepare(snapshotBatchStatement(sizeIndex));
            statement.bind(1, m_observedAt);
            for (std::size_t row = 0; row < size; ++row) {
                // A reference, not a copy: bound texts may be read straight from the row's strings
                // until execute() is done.
                const Row& snapshot = m_rows[next + row];
                const int first = 2 + 4 * int(row);
                statement.bind(first, snapshot.itemId);
                statement.bind(first + 1, snapshot.seq);
                statement.bind(first + 2, snapshot.parentId);
                statement.bind(first + 3, snapshot.name);
            }
            statement.execute();
            next += size;
        }
    }
    // Reached only when all statements succeeded. After an exception the rows are still here, and
    // another flush starts again from the first.
    m_rows.clear();
}

} // namespace korvane

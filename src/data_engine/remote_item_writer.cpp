#include "data_engine/remote_item_writer.h"

#include "data_engine/db_connection.h"

#include <QtGlobal>
#include <array>
#include <cstddef>

namespace korvane {

namespace {

// The columns every write gives, in the order of each row's values.
constexpr char kRemoteItemInsert[]
    = "INSERT INTO \"drive_items\" (\"id\", \"drive_id\", \"parent_id\", \"name\", \"kind\", \"size_bytes\", "
      "\"mime_type\", \"content_hash\", \"current_version\", \"created_at\", \"updated_at\", \"remote_seq\", "
      "\"sync_status\", \"local_dirty\") VALUES ";

// ?1 is the drive and ?2 the time, shared by the rows; each row binds nine more, from ?3
// for the first row: id, parent, name, kind, size, type, hash, version, sequence number.
constexpr int kRemoteRowValues = 9;

int firstValueOfRow(std::size_t row)
{
    return 3 + kRemoteRowValues * int(row);
}

// One row. The row already there stands in for the values a change leaves out; a row with
// local edits or a newer sequence number is left alone (no row changed) for the caller.
const QString& remoteItemUpsertSql()
{
    static const QString sql = QLatin1String(kRemoteItemInsert)
        + QLatin1String(
            "(?3, ?1, ?4, ?5, COALESCE(?6, 'folder'), COALESCE(?7, 0), ?8, ?9, COALESCE(?10, 1), ?2, ?2, "
            "?11, 'synced', 0) "
            "ON CONFLICT(\"id\") DO UPDATE SET \"drive_id\" = ?1, \"parent_id\" = COALESCE(?4, \"parent_id\"), "
            "\"name\" = ?5, \"kind\" = COALESCE(?6, \"kind\"), \"size_bytes\" = COALESCE(?7, \"size_bytes\"), "
            "\"mime_type\" = COALESCE(?8, \"mime_type\"), \"content_hash\" = COALESCE(?9, \"content_hash\"), "
            "\"current_version\" = COALESCE(?10, \"current_version\"), \"updated_at\" = ?2, "
            "\"remote_seq\" = ?11, \"sync_status\" = 'synced' "
            "WHERE \"local_dirty\" = 0 AND (\"remote_seq\" IS NULL OR \"remote_seq\" < ?11)");
    return sql;
}

// Rows per statement of many: a few sizes only, so the connection caches a few
// statements; what is left of a run goes one row at a time.
constexpr std::array<std::size_t, 2> kRemoteBatchSizes { 64, 8 };

// In a statement of many rows the update can only see the values a row inserts, not
// whether the change gave them: the kind, the size and the version, which have defaults
// rather than none, make the statement's shape, and each run of one shape has its own.
constexpr int kGivesKind = 1;
constexpr int kGivesSize = 2;
constexpr int kGivesVersion = 4;
constexpr int kRemoteShapes = 8;

int shapeOf(const RemoteItemChange& change)
{
    return (change.kind ? kGivesKind : 0) | (change.sizeBytes ? kGivesSize : 0)
        | (change.currentVersion ? kGivesVersion : 0);
}

QString remoteBatchSql(int shape, std::size_t rows)
{
    QString sql = QLatin1String(kRemoteItemInsert);
    for (std::size_t row = 0; row < rows; ++row) {
        const int first = firstValueOfRow(row);
        const auto value = [first](int offset) { return QLatin1Char('?') + QString::number(first + offset); };
        if (row > 0)
            sql += QLatin1String(", ");
        sql += QLatin1Char('(') + value(0) + QLatin1String(", ?1, ") + value(1) + QLatin1String(", ") + value(2)
            + QLatin1String(", ") + (shape & kGivesKind ? value(3) : QStringLiteral("'folder'")) + QLatin1String(", ")
            + (shape & kGivesSize ? value(4) : QStringLiteral("0")) + QLatin1String(", ") + value(5)
            + QLatin1String(", ") + value(6) + QLatin1String(", ")
            + (shape & kGivesVersion ? value(7) : QStringLiteral("1")) + QLatin1String(", ?2, ?2, ") + value(8)
            + QLatin1String(", 'synced', 0)");
    }
    sql += QLatin1String(" ON CONFLICT(\"id\") DO UPDATE SET \"drive_id\" = excluded.\"drive_id\", "
                         "\"parent_id\" = COALESCE(excluded.\"parent_id\", \"parent_id\"), "
                         "\"name\" = excluded.\"name\", ");
    if (shape & kGivesKind)
        sql += QLatin1String("\"kind\" = excluded.\"kind\", ");
    if (shape & kGivesSize)
        sql += QLatin1String("\"size_bytes\" = excluded.\"size_bytes\", ");
    sql += QLatin1String("\"mime_type\" = COALESCE(excluded.\"mime_type\", \"mime_type\"), "
                         "\"content_hash\" = COALESCE(excluded.\"content_hash\", \"content_hash\"), ");
    if (shape & kGivesVersion)
        sql += QLatin1String("\"current_version\" = excluded.\"current_version\", ");
    sql += QLatin1String("\"updated_at\" = excluded.\"updated_at\", \"remote_seq\" = excluded.\"remote_seq\", "
                         "\"sync_status\" = 'synced' "
                         "WHERE \"local_dirty\" = 0 AND (\"remote_seq\" IS NULL OR "
                         "\"remote_seq\" < excluded.\"remote_seq\")");
    return sql;
}

// Built once for every connection and thread.
const QString& remoteBatchStatementSql(int shape, std::size_t sizeIndex)
{
    static const auto all = [] {
        std::array<QString, kRemoteShapes * kRemoteBatchSizes.size()> sqls;
        for (int each = 0; each < kRemoteShapes; ++each) {
            for (std::size_t size = 0; size < kRemoteBatchSizes.size(); ++size)
                sqls[std::size_t(each) * kRemoteBatchSizes.size() + size]
                    = remoteBatchSql(each, kRemoteBatchSizes[size]);
        }
        return sqls;
    }();
    return all[std::size_t(shape) * kRemoteBatchSizes.size() + sizeIndex];
}

// A failed run leaves the statement ready for the next one all the same, the values
// shared by every run still bound.
struct RewindAfterRun {
    Statement& statement;
    ~RewindAfterRun() { statement.rewind(); }
};

void bindRemoteRow(Statement& statement, int first, const QString& id, const RemoteItemChange& change, qint64 remoteSeq)
{
    Q_ASSERT(change.name);
    statement.bind(first, id);
    statement.bind(first + 1, change.parentId);
    statement.bind(first + 2, change.name);
    statement.bind(first + 3, change.kind);
    statement.bind(first + 4, change.sizeBytes);
    statement.bind(first + 5, change.mimeType);
    statement.bind(first + 6, change.contentHash);
    statement.bind(first + 7, change.currentVersion);
    statement.bind(first + 8, remoteSeq);
}

} // namespace

static_assert(RemoteItemWriter::kBatchStatements == kRemoteShapes * kRemoteBatchSizes.size());

RemoteItemWriter::RemoteItemWriter(DbConnection& db, const QString& driveId, const QDateTime& now)
    : m_db(db)
    , m_driveId(driveId)
    , m_now(now)
    , m_statement(db.prepare(remoteItemUpsertSql()))
{
    m_statement.bind(1, m_driveId);
    m_statement.bind(2, m_now);
}

bool RemoteItemWriter::write(const QString& id, const RemoteItemChange& change, qint64 remoteSeq)
{
    const RewindAfterRun rewind { m_statement };
    bindRemoteRow(m_statement, firstValueOfRow(0), id, change, remoteSeq);
    return m_statement.execute() > 0;
}

std::size_t RemoteItemWriter::writeAll(const std::vector<RemoteItemWrite>& writes)
{
    std::size_t next = 0;
    while (next < writes.size()) {
        const int shape = shapeOf(writes[next].change);
        std::size_t end = next + 1;
        while (end < writes.size() && shapeOf(writes[end].change) == shape)
            ++end;
        for (std::size_t sizeIndex = 0; sizeIndex < kRemoteBatchSizes.size(); ++sizeIndex) {
            for (const std::size_t rows = kRemoteBatchSizes[sizeIndex]; end - next >= rows; next += rows) {
                if (!writeBatch(writes, next, shape, sizeIndex))
                    return next;
            }
        }
        for (; next < end; ++next) {
            if (!write(writes[next].id, writes[next].change, writes[next].remoteSeq))
                return next;
        }
    }
    return next;
}

bool RemoteItemWriter::writeBatch(
    const std::vector<RemoteItemWrite>& writes, std::size_t begin, int shape, std::size_t sizeIndex)
{
    // SQLite writes the rows of one statement in their order, each seeing the ones before
    // it, so the statement's count of rows changed says whether write() would have taken
    // each in turn. One statement to a savepoint: with several, the pages SQLite keeps for
    // the undo outgrew its in-memory sub-journal and went to a temporary file, one write
    // for each page, for the rest of the transaction.
    const std::size_t rows = kRemoteBatchSizes[sizeIndex];
    Statement& statement = batchStatement(shape, sizeIndex);
    return m_db.keepIf([&] {
        const RewindAfterRun rewind { statement };
        for (std::size_t row = 0; row < rows; ++row) {
            const RemoteItemWrite& each = writes[begin + row];
            bindRemoteRow(statement, firstValueOfRow(row), each.id, each.change, each.remoteSeq);
        }
        return statement.execute() == int(rows);
    });
}

Statement& RemoteItemWriter::batchStatement(int shape, std::size_t sizeIndex)
{
    std::optional<Statement>& batch = m_batches[std::size_t(shape) * kRemoteBatchSizes.size() + sizeIndex];
    if (!batch) {
        batch.emplace(m_db.prepare(remoteBatchStatementSql(shape, sizeIndex)));
        batch->bind(1, m_driveId);
        batch->bind(2, m_now);
    }
    return *batch;
}

} // namespace korvane

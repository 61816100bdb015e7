#include "data_engine/drive_tree_store.h"

#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/db_connection.h"

#include <utility>

namespace korvane {

namespace {

constexpr qsizetype kTreeIdChunk = 500;
const QString kTreeItemById = QStringLiteral("\"id\" = ?");

// The row already there stands in for the values a change leaves out; a row with local
// edits or a newer sequence number is left alone (no row changed) for the caller.
const QString kRemoteItemUpsert = QStringLiteral(
    "INSERT INTO \"drive_items\" (\"id\", \"drive_id\", \"parent_id\", \"name\", \"kind\", \"size_bytes\", "
    "\"mime_type\", \"content_hash\", \"current_version\", \"created_at\", \"updated_at\", \"remote_seq\", "
    "\"sync_status\", \"local_dirty\") "
    "VALUES (?1, ?2, ?3, ?4, COALESCE(?5, 'folder'), COALESCE(?6, 0), ?7, ?8, COALESCE(?9, 1), ?10, ?10, ?11, "
    "'synced', 0) "
    "ON CONFLICT(\"id\") DO UPDATE SET \"drive_id\" = ?2, \"parent_id\" = COALESCE(?3, \"parent_id\"), "
    "\"name\" = ?4, \"kind\" = COALESCE(?5, \"kind\"), \"size_bytes\" = COALESCE(?6, \"size_bytes\"), "
    "\"mime_type\" = COALESCE(?7, \"mime_type\"), \"content_hash\" = COALESCE(?8, \"content_hash\"), "
    "\"current_version\" = COALESCE(?9, \"current_version\"), \"updated_at\" = ?10, \"remote_seq\" = ?11, "
    "\"sync_status\" = 'synced' "
    "WHERE \"local_dirty\" = 0 AND (\"remote_seq\" IS NULL OR \"remote_seq\" < ?11)");

QString treePlaceholders(qsizetype count)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

} // namespace

DriveTreeStore::DriveTreeStore(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<SyncState> DriveTreeStore::syncState(QString driveId)
{
    return m_database.readSyncState(std::move(driveId));
}

QCoro::Task<> DriveTreeStore::writeSyncState(SyncStatesCompanion state)
{
    return m_database.run<void>([state = std::move(state)](DbConnection& db) { writeSyncStateOn(db, state); });
}

QCoro::Task<QSet<QString>> DriveTreeStore::commitPage(std::function<QSet<QString>(DbConnection&)> apply)
{
    return m_database.transaction<QSet<QString>>(std::move(apply));
}

QCoro::Task<> DriveTreeStore::commit(std::function<void(DbConnection&)> apply)
{
    return m_database.transaction<void>(std::move(apply));
}

QCoro::Task<std::optional<QString>> DriveTreeStore::tablesOwner()
{
    return m_database.run<std::optional<QString>>([](DbConnection& db) { return AccountStateStore::ownerOn(db); });
}

QCoro::Task<std::vector<DriveItemRow>> DriveTreeStore::findAll(QSet<QString> itemIds)
{
    return m_database.run<std::vector<DriveItemRow>>([itemIds = std::move(itemIds)](DbConnection& db) {
        std::vector<DriveItemRow> rows;
        for (const QString& id : itemIds) {
            if (std::optional<DriveItemRow> row = findOn(db, id))
                rows.push_back(std::move(*row));
        }
        return rows;
    });
}

QCoro::Task<std::vector<DriveItemRow>> DriveTreeStore::folderRows(QString driveId, QString parentId)
{
    return m_database.run<std::vector<DriveItemRow>>(
        [driveId = std::move(driveId), parentId = std::move(parentId)](DbConnection& db) {
            return db.select<DriveItemsTable>(
                { QStringLiteral("\"drive_id\" = ? AND \"parent_id\" = ?"), { driveId, parentId } },
                QStringLiteral("rowid ASC"));
        });
}

QCoro::Task<std::vector<DriveItemRow>> DriveTreeStore::securityBlockedFiles(QString driveId)
{
    return m_database.run<std::vector<DriveItemRow>>([driveId = std::move(driveId)](DbConnection& db) {
        return db.select<DriveItemsTable>({ QStringLiteral("\"drive_id\" = ? AND \"kind\" = ? AND \"is_trashed\" = 0 AND "
                                                           "(\"scan_status\" = ? OR \"dlp_status\" = ?)"),
                                              { driveId, QStringLiteral("file"), QStringLiteral("infected"),
                                                  QStringLiteral("blocked") } },
            QStringLiteral("rowid ASC"));
    });
}

std::optional<DriveItemRow> DriveTreeStore::findOn(DbConnection& db, const QString& itemId)
{
    return db.selectOne<DriveItemsTable>({ kTreeItemById, { itemId } });
}

std::vector<DriveItemRow> DriveTreeStore::findAllOn(DbConnection& db, const QStringList& itemIds)
{
    std::vector<DriveItemRow> rows;
    for (qsizetype start = 0; start < itemIds.size(); start += kTreeIdChunk) {
        const QStringList chunk = itemIds.mid(start, kTreeIdChunk);
        for (DriveItemRow& row :
            db.select<DriveItemsTable>({ QStringLiteral("\"id\" IN (%1)").arg(treePlaceholders(chunk.size())),
                std::vector<SqlValue>(chunk.cbegin(), chunk.cend()) }))
            rows.push_back(std::move(row));
    }
    return rows;
}

void DriveTreeStore::upsertOn(DbConnection& db, const DriveItemsCompanion& item)
{
    db.upsert<DriveItemsTable>(item);
}

void DriveTreeStore::setTrashedOn(DbConnection& db, const QString& itemId, bool trashed)
{
    DriveItemsCompanion change;
    change.isTrashed = trashed;
    db.update<DriveItemsTable>(change, { kTreeItemById, { itemId } });
}

void DriveTreeStore::setRemoteSeqOn(DbConnection& db, const QString& itemId, qint64 remoteSeq)
{
    DriveItemsCompanion change;
    change.remoteSeq = remoteSeq;
    db.update<DriveItemsTable>(change, { kTreeItemById, { itemId } });
}

void DriveTreeStore::adoptPushedContentOn(
    DbConnection& db, const QString& itemId, const QString& contentHash, qint64 version, qint64 size)
{
    if (version <= 0 || contentHash.isEmpty())
        return;
    DriveItemsCompanion change;
    change.contentHash = contentHash;
    change.currentVersion = version;
    change.sizeBytes = size;
    db.update<DriveItemsTable>(
        change, { QStringLiteral("\"id\" = ? AND \"current_version\" < ?"), { itemId, version } });
}

void DriveTreeStore::setSyncStatusOn(DbConnection& db, const QString& itemId, const QString& syncStatus, bool dirty)
{
    DriveItemsCompanion change;
    change.syncStatus = syncStatus;
    change.localDirty = dirty;
    db.update<DriveItemsTable>(change, { kTreeItemById, { itemId } });
}

void DriveTreeStore::removeOn(DbConnection& db, const QString& itemId)
{
    db.deleteWhere<DriveItemsTable>({ kTreeItemById, { itemId } });
}

int DriveTreeStore::removeAllButOn(DbConnection& db, const QString& driveId, const QSet<QString>& keep)
{
    QStringList unseen;
    db.query(
        QStringLiteral("SELECT \"id\" FROM \"drive_items\" WHERE \"drive_id\" = ? AND \"parent_id\" IS NOT NULL "
                       "AND \"local_dirty\" = 0 AND \"id\" NOT IN (SELECT \"item_id\" FROM \"sync_journal\" "
                       "WHERE \"item_id\" IS NOT NULL AND \"state\" IN ('pending', 'inflight', 'failed', 'conflict'))"),
        { driveId }, [&](Statement& row) {
            const QString id = row.columnText(0);
            if (!keep.contains(id))
                unseen << id;
        });
    for (qsizetype start = 0; start < unseen.size(); start += kTreeIdChunk) {
        const QStringList chunk = unseen.mid(start, kTreeIdChunk);
        db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" IN (%1)").arg(treePlaceholders(chunk.size())),
            std::vector<SqlValue>(chunk.cbegin(), chunk.cend()) });
    }
    return int(unseen.size());
}

void DriveTreeStore::writeSyncStateOn(DbConnection& db, const SyncStatesCompanion& state)
{
    db.upsert<SyncStatesTable>(state);
}

RemoteItemWriter::RemoteItemWriter(DbConnection& db, const QString& driveId, const QDateTime& now)
    : m_driveId(driveId)
    , m_statement(db.prepare(kRemoteItemUpsert))
{
    m_statement.bind(2, m_driveId);
    m_statement.bind(10, now);
}

bool RemoteItemWriter::write(const RemoteItemChange& change)
{
    // A failed run leaves the statement ready for the next change all the same, the
    // drive and the time still bound.
    struct RewindAfterRun {
        Statement& statement;
        ~RewindAfterRun() { statement.rewind(); }
    } rewindAfterRun { m_statement };
    m_statement.bind(1, change.id);
    m_statement.bind(3, change.parentId);
    m_statement.bind(4, change.name);
    m_statement.bind(5, change.kind);
    m_statement.bind(6, change.sizeBytes);
    m_statement.bind(7, change.mimeType);
    m_statement.bind(8, change.contentHash);
    m_statement.bind(9, change.currentVersion);
    m_statement.bind(11, change.remoteSeq);
    return m_statement.execute() > 0;
}

} // namespace korvane

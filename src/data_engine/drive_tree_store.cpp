/*
 * Reads and writes the cached drive tree and the pull progress in two layers. The coroutine
 * methods hand a job to the database; the static ones ending in On run their SQL on the connection
 * such a job receives. That lets a caller combine several of them in one commit or commitPage
 * transaction. Changes to single columns go through a companion in which just those fields are
 * set.
 */
#include "data_engine/drive_tree_store.h"

#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/db_connection.h"

#include <utility>

namespace korvane {

namespace {

// SQLite limits how many values one statement can bind, so long id lists are cut up: 1200 ids
// become statements of 500, 500 and 200.
constexpr qsizetype kTreeIdChunk = 500;
const QString kTreeItemById = QStringLiteral("\"id\" = ?");

// Builds the inside of an IN list: a count of 3 gives "?,?,?". The loops that call it stop before
// an empty chunk, so it is not asked for 0 marks.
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
    // This is a plain function that returns the task, so its parameter ends with the call; the job
    // has to own the state. The other methods here move their arguments into the job for the same
    // reason.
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
    return AccountStateStore(m_database).owner();
}

QCoro::Task<std::vector<DriveItemRow>> DriveTreeStore::findAll(QSet<QString> itemIds)
{
    // One select per id. A QSet has no defined order, so neither do the rows: callers match them
    // by id, not by position.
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

std::optional<DriveItemRow> DriveTreeStore::findOn(DbConnection& db, const QString& itemId)
{
    return db.selectOne<DriveItemsTable>({ kTreeItemById, { itemId } });
}

// Rows come back chunk by chunk, not in the order of itemIds, and ids without a row are simply
// absent. An id repeated within a chunk gives one row, but repeated in two chunks it gives two. An
// empty list runs no query.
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

// The stored number is not compared, so a lower one replaces a higher one; adoptPushedContentOn is
// the method that guards against going back.
void DriveTreeStore::setRemoteSeqOn(DbConnection& db, const QString& itemId, qint64 remoteSeq)
{
    DriveItemsCompanion change;
    change.remoteSeq = remoteSeq;
    db.update<DriveItemsTable>(change, { kTreeItemById, { itemId } });
}

void DriveTreeStore::adoptPushedContentOn(
    DbConnection& db, const QString& itemId, const QString& contentHash, qint64 version, qint64 size)
{
    // An empty hash is refused too, so a row never gets a new version without the hash that
    // belongs to it.
    if (version <= 0 || contentHash.isEmpty())
        return;
    DriveItemsCompanion change;
    change.contentHash = contentHash;
    change.currentVersion = version;
    change.sizeBytes = size;
    // The version test is part of the update, so check and write are one statement. With version
    // 5, a row at 4 is updated, while a row at 5 or 6 does not match and stays as it is.
    db.update<DriveItemsTable>(
        change, { QStringLiteral("\"id\" = ? AND \"current_version\" < ?"), { itemId, version } });
}

// Status and flag change together. Clearing the flag also takes away the row's protection in
// removeAllButOn, unless an open journal entry still covers it.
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

// Works in two passes: collect the ids first, then delete them, so no row is removed while the
// select is still being read. The chunks are separate statements, so only a surrounding
// transaction makes the removal all or nothing.
int DriveTreeStore::removeAllButOn(DbConnection& db, const QString& driveId, const QSet<QString>& keep)
{
    QStringList unseen;
    db.query(
        QStringLiteral("SELECT \"id\" FROM \"drive_items\" WHERE \"drive_id\" = ? AND \"parent_id\" IS NOT NULL "
                       "AND \"local_dirty\" = 0 AND \"id\" NOT IN (SELECT \"item_id\" FROM \"sync_journal\" "
                       "WHERE \"item_id\" IS NOT NULL AND \"state\" IN ('pending', 'inflight', 'failed', 'conflict'))"),
        { driveId }, [&](Statement& row) {
            const QString id = row.columnText(0);
            // Compared here rather than in the SQL, so the size of keep does not count against the
            // limit on bound values.
            if (!keep.contains(id))
                unseen << id;
        });
    for (qsizetype start = 0; start < unseen.size(); start += kTreeIdChunk) {
        const QStringList chunk = unseen.mid(start, kTreeIdChunk);
        db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" IN (%1)").arg(treePlaceholders(chunk.size())),
            std::vector<SqlValue>(chunk.cbegin(), chunk.cend()) });
    }
    // Counts the ids selected for removal, not what the deletes reported.
    return int(unseen.size());
}

void DriveTreeStore::writeSyncStateOn(DbConnection& db, const SyncStatesCompanion& state)
{
    db.upsert<SyncStatesTable>(state);
}

} // namespace korvane

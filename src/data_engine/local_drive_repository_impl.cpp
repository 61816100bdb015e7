#include "data_engine/local_drive_repository_impl.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/data_engine_log.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/drive_item_row_mapper.h"
#include "data_engine/sync_journal_store.h"
#include "shared_models/failure.h"
#include "shared_models/files_repository.h"

#include <QJsonDocument>
#include <QUuid>
#include <exception>
#include <utility>
#include <vector>

namespace korvane {

namespace {

const QString kOpenJournalStates = QStringLiteral("\"state\" IN ('pending', 'inflight', 'failed')");

QList<DriveItem> toItems(std::vector<DriveItemRow>&& rows)
{
    QList<DriveItem> items;
    items.reserve(qsizetype(rows.size()));
    for (DriveItemRow& row : rows)
        items.push_back(DriveItemRowMapper::toDomain(std::move(row)));
    return items;
}

std::optional<DriveItem> toItem(std::optional<DriveItemRow>&& row)
{
    if (!row)
        return std::nullopt;
    return DriveItemRowMapper::toDomain(std::move(*row));
}

std::optional<qint64> newestOpenJournalSeq(DbConnection& db, const QString& itemId)
{
    auto entry = db.selectOne<SyncJournalTable>(
        { QStringLiteral("\"item_id\" = ? AND ") + kOpenJournalStates, { itemId } }, QStringLiteral("\"seq\" DESC"));
    if (!entry)
        return std::nullopt;
    return entry->seq;
}

bool hasEditsOn(DbConnection& db, const QString& itemId)
{
    const auto row = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
    if (row && row->localDirty)
        return true;
    return newestOpenJournalSeq(db, itemId).has_value();
}

// Whether the client still has work of its own riding on a cached item: an edit the
// service has not accepted, a pin, or an upload waiting to go into it. Such a row stays
// when a listing no longer shows it: that work settles it.
bool holdsLocalWork(DbConnection& db, const DriveItemRow& row)
{
    if (row.localDirty || row.syncStatus != QLatin1String("synced"))
        return true;
    if (newestOpenJournalSeq(db, row.id))
        return true;
    if (db.selectOne<PinnedItemsTable>({ QStringLiteral("\"item_id\" = ?"), { row.id } }))
        return true;
    return db
        .selectOne<UploadQueueTable>(
            { QStringLiteral("\"parent_id\" = ? AND \"state\" NOT IN ('done', 'canceled')"), { row.id } })
        .has_value();
}

// A copy on this device (a cached file, the sync folder's file) may still be edited and
// written back through its row, which must then follow the item where another device
// moved it rather than go.
bool hasLocalCopy(DbConnection& db, const QString& itemId)
{
    if (db.selectOne<CachedFilesTable>({ QStringLiteral("\"item_id\" = ?"), { itemId } }))
        return true;
    return db.selectOne<LocalMirrorJournalTable>({ QStringLiteral("\"item_id\" = ?"), { itemId } }).has_value();
}

QString folderKey(const QString& driveId, const QString& folderId)
{
    return driveId + QLatin1Char('/') + folderId;
}

} // namespace

LocalDriveRepositoryImpl::LocalDriveRepositoryImpl(AppDatabase& database, FilesRepository& files, const Clock& clock)
    : m_database(database)
    , m_files(files)
    , m_clock(clock)
{
}

QCoro::Task<QList<DriveItem>> LocalDriveRepositoryImpl::readFolder(QString driveId, QString folderId)
{
    return m_database.run<QList<DriveItem>>(
        [driveId = std::move(driveId), folderId = std::move(folderId)](
            DbConnection& db) { return toItems(AppDatabase::childrenOn(db, driveId, folderId)); });
}

std::unique_ptr<LiveQuery<QList<DriveItem>>> LocalDriveRepositoryImpl::watchFolder(
    const QString& driveId, const QString& folderId)
{
    // Rows are mapped on the worker, so the caller's thread only receives the list.
    return m_database.watch<QList<DriveItem>>({ QStringLiteral("drive_items") },
        [driveId, folderId](DbConnection& db) { return toItems(AppDatabase::childrenOn(db, driveId, folderId)); });
}

QCoro::Task<std::optional<DriveItem>> LocalDriveRepositoryImpl::cachedItem(QString itemId)
{
    return m_database.run<std::optional<DriveItem>>([itemId = std::move(itemId)](DbConnection& db) {
        return toItem(db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } }));
    });
}

QCoro::Task<std::optional<DriveItem>> LocalDriveRepositoryImpl::cachedRoot(QString driveId)
{
    return m_database.run<std::optional<DriveItem>>([driveId = std::move(driveId)](DbConnection& db) {
        return toItem(db.selectOne<DriveItemsTable>(
            { QStringLiteral("\"drive_id\" = ? AND \"parent_id\" IS NULL"), { driveId } }));
    });
}

QCoro::Task<> LocalDriveRepositoryImpl::upsertItem(DriveItem item)
{
    return m_database.run<void>(
        [row = DriveItemCompanionMapper::toCompanion(item)](DbConnection& db) { AppDatabase::upsertItemOn(db, row); });
}

QCoro::Task<> LocalDriveRepositoryImpl::deleteItem(QString itemId)
{
    return m_database.run<void>([itemId = std::move(itemId)](DbConnection& db) {
        db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

QCoro::Task<> LocalDriveRepositoryImpl::markDirty(DriveItem item, QString operationType, QJsonObject payload)
{
    const bool contentUpdate = operationType == QLatin1String("update_content");
    const QString payloadText = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    SyncJournalCompanion entry = SyncJournalCompanion::insert({
        .opId = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .driveId = item.driveId,
        .opType = std::move(operationType),
        .createdAt = m_clock.nowUtc(),
    });
    entry.itemId = item.id;
    entry.payload = payloadText;
    DriveItemsCompanion row = DriveItemCompanionMapper::toCompanion(item, true, QStringLiteral("pending"));
    return m_database.transaction<void>([entry = std::move(entry), row = std::move(row), contentUpdate,
                                            itemId = item.id, payloadText](DbConnection& db) {
        // An edit seen twice before its push (by the watcher, then by a pull's look at the
        // journal) is one update: the waiting one sends the file as it is when it goes.
        if (!contentUpdate || !SyncJournalStore::hasPendingContentUpdateOn(db, itemId, payloadText))
            db.insert<SyncJournalTable>(entry);
        AppDatabase::upsertItemOn(db, row);
    });
}

QCoro::Task<bool> LocalDriveRepositoryImpl::hasUnsyncedLocalEdits(QString itemId)
{
    return m_database.run<bool>([itemId = std::move(itemId)](DbConnection& db) { return hasEditsOn(db, itemId); });
}

QCoro::Task<bool> LocalDriveRepositoryImpl::hasContentUpdateUnderWay(QString itemId)
{
    return m_database.run<bool>([itemId = std::move(itemId)](DbConnection& db) {
        return SyncJournalStore::contentUpdateUnderWayOn(db, itemId);
    });
}

QCoro::Task<> LocalDriveRepositoryImpl::recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus)
{
    DriveItemsCompanion change;
    change.scanStatus = DriveItemCompanionMapper::scanName(scanStatus);
    change.dlpStatus = DriveItemCompanionMapper::dlpName(dlpStatus);
    return m_database.run<void>([itemId = std::move(itemId), change = std::move(change)](DbConnection& db) {
        db.update<DriveItemsTable>(change, { QStringLiteral("\"id\" = ?"), { itemId } });
    });
}

QCoro::Task<QSet<QString>> LocalDriveRepositoryImpl::refreshUnlessEdited(QList<DriveItem> items)
{
    std::vector<std::pair<QString, DriveItemsCompanion>> rows;
    rows.reserve(std::size_t(items.size()));
    for (const DriveItem& item : items)
        rows.emplace_back(item.id, DriveItemCompanionMapper::toCompanion(item));
    // The check and the write of every item in one transaction: no local edit can slip
    // in between, and the batch costs one commit instead of one per item.
    return m_database.transaction<QSet<QString>>([rows = std::move(rows)](DbConnection& db) {
        QSet<QString> edited;
        for (const auto& [id, row] : rows) {
            try {
                if (hasEditsOn(db, id))
                    edited.insert(id);
                else
                    AppDatabase::upsertItemOn(db, row);
            } catch (const std::exception& error) {
                qCWarning(lcDatabase) << "Element du cache non rafraichi:" << id << error.what();
            }
        }
        return edited;
    });
}

QCoro::Task<> LocalDriveRepositoryImpl::recordDeleteConflict(QString itemId)
{
    const QDateTime now = m_clock.nowUtc();
    // Check and insert in one transaction, so two calls never record two conflicts.
    QCoro::Task<> write = m_database.transaction<void>([itemId, now](DbConnection& db) {
        const auto pending = db.selectOne<ConflictRecordsTable>(
            { QStringLiteral("\"item_id\" = ? AND \"kind\" = 'update_delete' AND \"resolution\" = 'pending'"),
                { itemId } });
        if (pending)
            return;
        ConflictRecordsCompanion conflict = ConflictRecordsCompanion::insert({
            .itemId = itemId,
            .kind = QStringLiteral("update_delete"),
            .createdAt = now,
        });
        conflict.localJournalSeq = newestOpenJournalSeq(db, itemId);
        conflict.resolution = QStringLiteral("pending");
        db.insert<ConflictRecordsTable>(conflict);
    });
    try {
        co_await std::move(write);
    } catch (const std::exception& error) {
        qCDebug(lcDatabase) << "Conflit de suppression non enregistre:" << error.what();
    } catch (...) {
        qCDebug(lcDatabase) << "Conflit de suppression non enregistre";
    }
}

QCoro::Task<> LocalDriveRepositoryImpl::dropLocalEdits(QString itemId)
{
    return m_database.transaction<void>(
        [itemId = std::move(itemId)](DbConnection& db) { SyncJournalStore::cancelUnsentOn(db, itemId); });
}

QCoro::Task<> LocalDriveRepositoryImpl::hydrateFolder(QString driveId, QString folderId)
{
    // Only the newest refresh of a folder may drop rows: an older one's listing may
    // predate what a newer one stored.
    const QString key = folderKey(driveId, folderId);
    const quint64 generation = ++m_lastRefresh;
    m_newestRefreshOf.insert(key, generation);

    // The rows a complete listing may prove stale are those present before it began:
    // one stored meanwhile (a folder just created, an item moved in) is never among them.
    QSet<QString> before;
    try {
        QCoro::Task<QSet<QString>> reading = m_database.run<QSet<QString>>([driveId, folderId](DbConnection& db) {
            QSet<QString> ids;
            for (const DriveItemRow& row : AppDatabase::childrenOn(db, driveId, folderId))
                ids.insert(row.id);
            return ids;
        });
        before = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCDebug(lcDatabase) << "Lecture du dossier avant rafraichissement impossible:" << error.what();
    }

    QSet<QString> listed;
    std::optional<qint64> total;
    bool complete = false;
    bool consistent = true;
    for (int page = 1; page <= kHydrateMaxPages; ++page) {
        bool hasMore = false;
        try {
            ChildrenResult result = co_await m_files.listChildren(driveId, folderId, kHydratePageSize, page);
            hasMore = result.hasMore;
            // Pages are read one after another: a total that moves between them means
            // the folder changed meanwhile, and a page may have skipped an item.
            if (total && *total != result.totalElements)
                consistent = false;
            // An entry left out as unreadable may be any cached child: none is proved gone.
            if (result.leftOut > 0)
                consistent = false;
            total = result.totalElements;
            std::vector<DriveItemsCompanion> rows;
            rows.reserve(std::size_t(result.items.size()));
            for (const DriveItem& item : result.items) {
                listed.insert(item.id);
                rows.push_back(DriveItemCompanionMapper::toCompanion(item));
            }
            co_await m_database.upsertItems(std::move(rows));
        } catch (const std::exception& error) {
            qCDebug(lcDatabase) << "Rafraichissement du dossier interrompu a la page" << page << ":" << error.what();
            co_return;
        } catch (...) {
            qCDebug(lcDatabase) << "Rafraichissement du dossier interrompu a la page" << page;
            co_return;
        }
        if (!hasMore) {
            complete = true;
            break;
        }
    }
    if (!complete || !consistent || !total || qint64(listed.size()) != *total)
        co_return;
    if (m_newestRefreshOf.value(key) != generation)
        co_return;
    m_newestRefreshOf.remove(key);

    QStringList stale;
    for (const QString& id : std::as_const(before)) {
        if (!listed.contains(id))
            stale.append(id);
    }
    if (stale.isEmpty())
        co_return;
    QCoro::Task<> dropping = dropStaleChildren(driveId, folderId, stale);
    co_await std::move(dropping);
}

// Rows of a folder's children that a complete listing of the folder no longer shows:
// deleted, moved or re-created under a new id by another device. The rows still holding
// local work stay; those with a local copy ask the service where their item went.
QCoro::Task<> LocalDriveRepositoryImpl::dropStaleChildren(QString driveId, QString folderId, QStringList stale)
{
    struct Verdicts {
        int dropped = 0;
        QStringList toAsk;
    };
    Verdicts verdicts;
    try {
        QCoro::Task<Verdicts> judging
            = m_database.transaction<Verdicts>([driveId, folderId, stale](DbConnection& db) {
                  Verdicts found;
                  for (const QString& id : stale) {
                      const auto row = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { id } });
                      // Moved, trashed or dropped since the listing: not this refresh's to judge.
                      if (!row || row->driveId != driveId || row->parentId != folderId || row->isTrashed)
                          continue;
                      if (holdsLocalWork(db, *row))
                          continue;
                      if (hasLocalCopy(db, id)) {
                          found.toAsk.append(id);
                          continue;
                      }
                      found.dropped += db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { id } });
                  }
                  return found;
              });
        verdicts = co_await std::move(judging);
    } catch (const std::exception& error) {
        qCDebug(lcDatabase) << "Elements disparus du dossier non retires:" << error.what();
        co_return;
    }
    if (verdicts.dropped > 0)
        qCDebug(lcDatabase) << "Elements disparus du dossier retires du cache:" << verdicts.dropped;

    for (qsizetype i = 0; i < verdicts.toAsk.size() && i < kHydrateMaxLookups; ++i) {
        const QString itemId = verdicts.toAsk.at(i);
        std::optional<DriveItem> found;
        bool gone = false;
        try {
            QCoro::Task<DriveItem> asking = m_files.getItem(driveId, itemId);
            found = co_await std::move(asking);
        } catch (const NotFoundFailure&) {
            gone = true;
        } catch (const std::exception& error) {
            qCDebug(lcDatabase) << "Element disparu du dossier non verifie:" << error.what();
            co_return;
        }
        try {
            if (gone) {
                QCoro::Task<> forgetting = m_database.transaction<void>([itemId](DbConnection& db) {
                    const auto row = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
                    if (row && !holdsLocalWork(db, *row))
                        db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
                });
                co_await std::move(forgetting);
            } else if (found && found->parentId != folderId) {
                // Still answered under this folder (from its trash, say), it is left as it is.
                QCoro::Task<QSet<QString>> following = refreshUnlessEdited({ *found });
                co_await std::move(following);
            }
        } catch (const std::exception& error) {
            qCDebug(lcDatabase) << "Element disparu du dossier non mis a jour:" << error.what();
        }
    }
}

} // namespace korvane

#include "features/sync/application/delta_page_applier.h"

#include "core/common/json_reader.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/db_connection.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/row_reader.h"
#include "data_engine/statement.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/table_types.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/domain/sync_log.h"

#include <QStringList>

namespace korvane {

namespace {

std::optional<QString> deltaItemIdOf(const DeltaChangeDto& change)
{
    if (change.itemId)
        return change.itemId;
    return json::optString(change.payload, u"id");
}

std::optional<QString> firstString(const QJsonObject& payload, QStringView first, QStringView second)
{
    if (std::optional<QString> value = json::optString(payload, first))
        return value;
    return json::optString(payload, second);
}

// Reads an item's cached row as the page's earlier changes left it, through one cached
// statement: no per-page map of rows to build, copy and tear down, and a row a change
// removed (its folder's deletion included) is never served from a stale copy.
class DeltaRowLookup {
public:
    explicit DeltaRowLookup(DbConnection& db)
        : m_db(db)
    {
    }

    std::optional<DriveItemRow> find(const QString& id)
    {
        static const QString byId = QStringLiteral("SELECT * FROM \"drive_items\" WHERE \"id\" = ?");
        Statement statement = m_db.prepare(byId);
        statement.bind(1, id);
        if (!statement.step())
            return std::nullopt;
        // The column map is kept for the page while the cache hands out the same statement.
        if (!m_reader || m_readerStatement != statement.handle()) {
            m_reader.emplace(statement.handle(), DriveItemsTable::schema());
            m_readerStatement = statement.handle();
        }
        return DriveItemRow::read(*m_reader);
    }

private:
    DbConnection& m_db;
    std::optional<RowReader> m_reader;
    sqlite3_stmt* m_readerStatement = nullptr;
};

QString kindFrom(
    const QJsonObject& payload, const std::optional<QString>& mimeType, const std::optional<DriveItemRow>& row)
{
    const QString itemType = json::string(payload, u"itemType").toUpper();
    if (itemType == QLatin1String("FOLDER"))
        return QStringLiteral("folder");
    if (itemType == QLatin1String("FILE") || itemType == QLatin1String("SHORTCUT"))
        return QStringLiteral("file");
    if (mimeType)
        return QStringLiteral("file");
    if (row)
        return row->kind;
    return QStringLiteral("folder");
}

void upsertFromPayload(DbConnection& db, const DeltaApplyContext& context, const DeltaChangeDto& change,
    const QString& itemId, const std::optional<DriveItemRow>& row)
{
    const QJsonObject& payload = change.payload;
    const std::optional<QString> mimeType = json::optNonEmptyString(payload, u"mimeType");
    std::optional<QString> name = firstString(payload, u"newName", u"name");
    if (name && name->isEmpty())
        name.reset();
    if (!row && !name) {
        qCDebug(lcLocalSync) << "Delta: creation without a name ignored, seq" << change.sequenceNumber;
        return;
    }
    const bool dirty = row && row->localDirty;
    const QString finalName = name ? *name : row->name;
    std::optional<QString> parentId = firstString(payload, u"newParentId", u"parentId");
    if (!parentId && row)
        parentId = row->parentId;
    std::optional<qint64> version = json::optTruncatedInt64(payload, u"currentVersion");
    if (!version)
        version = json::optTruncatedInt64(payload, u"newVersion");
    if (!version)
        version = json::optTruncatedInt64(payload, u"restoredVersion");
    std::optional<qint64> size = json::optTruncatedInt64(payload, u"sizeBytes");
    std::optional<QString> contentHash = json::optString(payload, u"contentHash");

    DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = itemId,
        .driveId = context.driveId,
        .name = finalName,
        .kind = kindFrom(payload, mimeType, row),
        .createdAt = row ? row->createdAt : context.now,
        .updatedAt = context.now });
    item.parentId = parentId;
    item.currentVersion = version ? *version : (row ? row->currentVersion : 1);
    item.sizeBytes = size ? *size : (row ? row->sizeBytes : 0);
    item.mimeType = mimeType ? mimeType : (row ? row->mimeType : std::nullopt);
    item.contentHash = contentHash ? contentHash : (row ? row->contentHash : std::nullopt);
    item.remoteSeq = change.sequenceNumber;
    item.syncStatus = dirty ? row->syncStatus : QStringLiteral("synced");
    item.localDirty = dirty;
    DriveTreeStore::upsertOn(db, item);

    if (context.recordRemoteSnapshots) {
        const std::optional<QString> recordedName = finalName.isEmpty() ? std::nullopt : std::optional(finalName);
        RemoteSnapshotStore::recordOn(db, itemId, recordedName, parentId, change.sequenceNumber, context.now);
    }
}

// The server already settled this conflict with a fork that arrives as its own change.
void recordRemoteFork(DbConnection& db, const DeltaApplyContext& context, const DeltaChangeDto& change,
    const QString& itemId, bool hasRow)
{
    ConflictRecordStore::recordOn(
        db, itemId, ConflictDetector::kRemoteFork, std::nullopt, change.sequenceNumber, context.now);
    if (hasRow)
        DriveTreeStore::setRemoteSeqOn(db, itemId, change.sequenceNumber);
    qCInfo(lcLocalSync) << "Delta: server fork" << json::string(change.payload, u"forkItemId")
                        << json::string(change.payload, u"forkName") << "for item" << itemId;
}

bool revokesCurrentUser(const DeltaApplyContext& context, const QJsonObject& payload)
{
    return context.currentUserId && json::string(payload, u"principalType") == QLatin1String("USER")
        && json::optString(payload, u"principalId") == context.currentUserId;
}

void applyChange(DbConnection& db, const DeltaApplyContext& context, DeltaRowLookup& rows,
    const QSet<QString>& withOpenEntries, const DeltaChangeDto& change, const QString& itemId)
{
    const std::optional<DriveItemRow> row = rows.find(itemId);
    if (row && row->remoteSeq && *row->remoteSeq >= change.sequenceNumber)
        return;
    if (context.detectConflicts && ((row && row->localDirty) || withOpenEntries.contains(itemId)))
        ConflictDetector::evaluateOn(db, change.changeType, change.sequenceNumber, itemId, context.now);

    const QString& type = change.changeType;
    if (type == QLatin1String("ITEM_DELETED") || type == QLatin1String("ITEM_PERMANENTLY_DELETED")) {
        AppDatabase::deleteItemAndDescendantsOn(db, itemId);
    } else if (type == QLatin1String("ITEM_TRASHED")) {
        DriveTreeStore::setTrashedOn(db, itemId, true);
    } else if (type == QLatin1String("ITEM_RESTORED")) {
        DriveTreeStore::setTrashedOn(db, itemId, false);
        upsertFromPayload(db, context, change, itemId, row);
    } else if (type == QLatin1String("CONFLICT")) {
        recordRemoteFork(db, context, change, itemId, row.has_value());
    } else if (type == QLatin1String("ACCESS_REVOKED")) {
        if (revokesCurrentUser(context, change.payload))
            DriveTreeStore::removeOn(db, itemId);
    } else if (type == QLatin1String("PERMISSIONS_CHANGED") || type == QLatin1String("DRIVE_CREATED")
        || type == QLatin1String("DRIVE_QUOTA_CHANGED")) {
        return;
    } else {
        upsertFromPayload(db, context, change, itemId, row);
    }
}

bool deletes(const DeltaChangeDto& change)
{
    return change.changeType == QLatin1String("ITEM_DELETED")
        || change.changeType == QLatin1String("ITEM_PERMANENTLY_DELETED");
}

// The conflict check only looks at items with local edits: those the journal still has
// to push are found for the whole page in one statement.
QSet<QString> deltaItemsWithOpenEntries(DbConnection& db, const DeltaPage& page)
{
    QStringList ids;
    ids.reserve(qsizetype(page.changes.size()));
    for (const DeltaChangeDto& change : page.changes) {
        if (std::optional<QString> id = deltaItemIdOf(change))
            ids.append(std::move(*id));
    }
    return SyncJournalStore::withOpenEntriesOn(db, ids);
}

} // namespace

QSet<QString> DeltaPageApplier::applyOn(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page)
{
    const QSet<QString> withOpenEntries
        = context.detectConflicts ? deltaItemsWithOpenEntries(db, page) : QSet<QString>();
    DeltaRowLookup rows(db);
    QSet<QString> seen;
    seen.reserve(qsizetype(page.changes.size()));
    for (const DeltaChangeDto& change : page.changes) {
        if (const std::optional<QString> itemId = deltaItemIdOf(change)) {
            applyChange(db, context, rows, withOpenEntries, change, *itemId);
            if (deletes(change))
                seen.remove(*itemId);
            else
                seen.insert(*itemId);
        }
        if (context.afterChange)
            context.afterChange(change);
    }
    return seen;
}

int DeltaPageApplier::removeUnseenOn(DbConnection& db, const QString& driveId, const QSet<QString>& seen)
{
    const int removed = DriveTreeStore::removeAllButOn(db, driveId, seen);
    if (removed > 0)
        qCInfo(lcLocalSync) << "Snapshot: removed" << removed << "cached items the server no longer has";
    return removed;
}

} // namespace korvane

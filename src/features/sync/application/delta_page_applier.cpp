#include "features/sync/application/delta_page_applier.h"

#include "core/common/json_reader.h"
#include "data_engine/app_database.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/remote_snapshot_store.h"
#include "features/sync/domain/sync_log.h"

#include <QHash>
#include <QStringList>

namespace korvane {

namespace {

constexpr qsizetype kDeltaIdChunk = 500;

QString deltaPlaceholders(qsizetype count)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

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

// The page's cached rows, read in a few statements instead of one per change. A row
// the page writes is read again when a later change of the same page names it.
class DeltaRowCache {
public:
    DeltaRowCache(DbConnection& db, const QStringList& ids, bool withOpenEntries)
        : m_db(db)
    {
        for (qsizetype start = 0; start < ids.size(); start += kDeltaIdChunk) {
            const QStringList chunk = ids.mid(start, kDeltaIdChunk);
            const std::vector<SqlValue> args(chunk.cbegin(), chunk.cend());
            for (const QString& id : chunk)
                m_rows.insert(id, std::nullopt);
            for (DriveItemRow& row : db.select<DriveItemsTable>(
                     { QStringLiteral("\"id\" IN (%1)").arg(deltaPlaceholders(chunk.size())), args })) {
                const QString id = row.id;
                m_rows.insert(id, std::move(row));
            }
            if (!withOpenEntries)
                continue;
            db.query(QStringLiteral("SELECT DISTINCT \"item_id\" FROM \"sync_journal\" WHERE \"item_id\" IN (%1) "
                                    "AND \"state\" IN ('pending', 'inflight', 'failed')")
                         .arg(deltaPlaceholders(chunk.size())),
                args, [&](Statement& row) { m_withOpenEntries.insert(row.columnText(0)); });
        }
    }

    const std::optional<DriveItemRow>& row(const QString& id)
    {
        auto found = m_rows.find(id);
        if (found == m_rows.end())
            found = m_rows.insert(id, m_db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { id } }));
        return *found;
    }
    void forget(const QString& id) { m_rows.remove(id); }
    void forgetAll() { m_rows.clear(); }
    bool mayHaveLocalEdits(const QString& id)
    {
        const std::optional<DriveItemRow>& cached = row(id);
        return (cached && cached->localDirty) || m_withOpenEntries.contains(id);
    }

private:
    DbConnection& m_db;
    QHash<QString, std::optional<DriveItemRow>> m_rows;
    QSet<QString> m_withOpenEntries;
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
    db.upsert<DriveItemsTable>(item);

    if (context.recordRemoteSnapshots) {
        const std::optional<QString> recordedName = finalName.isEmpty() ? std::nullopt : std::optional(finalName);
        RemoteSnapshotStore::recordOn(db, itemId, recordedName, parentId, change.sequenceNumber, context.now);
    }
}

void setTrashed(DbConnection& db, const QString& itemId, bool trashed)
{
    DriveItemsCompanion change;
    change.isTrashed = trashed;
    db.update<DriveItemsTable>(change, { QStringLiteral("\"id\" = ?"), { itemId } });
}

// The server already settled this conflict with a fork that arrives as its own change.
void recordRemoteFork(DbConnection& db, const DeltaApplyContext& context, const DeltaChangeDto& change,
    const QString& itemId, bool hasRow)
{
    ConflictDetector::recordOn(
        db, itemId, ConflictDetector::kRemoteFork, std::nullopt, change.sequenceNumber, context.now);
    if (hasRow) {
        DriveItemsCompanion seq;
        seq.remoteSeq = change.sequenceNumber;
        db.update<DriveItemsTable>(seq, { QStringLiteral("\"id\" = ?"), { itemId } });
    }
    qCInfo(lcLocalSync) << "Delta: server fork" << json::string(change.payload, u"forkItemId")
                        << json::string(change.payload, u"forkName") << "for item" << itemId;
}

bool revokesCurrentUser(const DeltaApplyContext& context, const QJsonObject& payload)
{
    return context.currentUserId && json::string(payload, u"principalType") == QLatin1String("USER")
        && json::optString(payload, u"principalId") == context.currentUserId;
}

void applyChange(DbConnection& db, const DeltaApplyContext& context, DeltaRowCache& rows, const DeltaChangeDto& change,
    const QString& itemId)
{
    const std::optional<DriveItemRow> row = rows.row(itemId);
    if (row && row->remoteSeq && *row->remoteSeq >= change.sequenceNumber)
        return;
    if (context.detectConflicts && rows.mayHaveLocalEdits(itemId))
        ConflictDetector::evaluateOn(db, change.changeType, change.sequenceNumber, itemId, context.now);
    rows.forget(itemId);

    const QString& type = change.changeType;
    if (type == QLatin1String("ITEM_DELETED") || type == QLatin1String("ITEM_PERMANENTLY_DELETED")) {
        AppDatabase::deleteItemAndDescendantsOn(db, itemId);
        // Rows below the item went too.
        if (row && row->kind == QLatin1String("folder"))
            rows.forgetAll();
    } else if (type == QLatin1String("ITEM_TRASHED")) {
        setTrashed(db, itemId, true);
    } else if (type == QLatin1String("ITEM_RESTORED")) {
        setTrashed(db, itemId, false);
        upsertFromPayload(db, context, change, itemId, row);
    } else if (type == QLatin1String("CONFLICT")) {
        recordRemoteFork(db, context, change, itemId, row.has_value());
    } else if (type == QLatin1String("ACCESS_REVOKED")) {
        if (revokesCurrentUser(context, change.payload))
            db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { itemId } });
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

} // namespace

QSet<QString> DeltaPageApplier::applyOn(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page)
{
    QStringList ids;
    ids.reserve(qsizetype(page.changes.size()));
    QSet<QString> named;
    for (const DeltaChangeDto& change : page.changes) {
        if (const std::optional<QString> id = deltaItemIdOf(change); id && !named.contains(*id)) {
            named.insert(*id);
            ids << *id;
        }
    }
    DeltaRowCache rows(db, ids, context.detectConflicts);
    QSet<QString> seen;
    for (const DeltaChangeDto& change : page.changes) {
        const std::optional<QString> itemId = deltaItemIdOf(change);
        if (itemId) {
            applyChange(db, context, rows, change, *itemId);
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
    QStringList unseen;
    db.query(
        QStringLiteral("SELECT \"id\" FROM \"drive_items\" WHERE \"drive_id\" = ? AND \"parent_id\" IS NOT NULL "
                       "AND \"local_dirty\" = 0 AND \"id\" NOT IN (SELECT \"item_id\" FROM \"sync_journal\" "
                       "WHERE \"item_id\" IS NOT NULL AND \"state\" IN ('pending', 'inflight', 'failed', 'conflict'))"),
        { driveId }, [&](Statement& row) {
            const QString id = row.columnText(0);
            if (!seen.contains(id))
                unseen << id;
        });
    for (qsizetype start = 0; start < unseen.size(); start += kDeltaIdChunk) {
        const QStringList chunk = unseen.mid(start, kDeltaIdChunk);
        db.deleteWhere<DriveItemsTable>({ QStringLiteral("\"id\" IN (%1)").arg(deltaPlaceholders(chunk.size())),
            std::vector<SqlValue>(chunk.cbegin(), chunk.cend()) });
    }
    if (!unseen.isEmpty())
        qCInfo(lcLocalSync) << "Snapshot: removed" << unseen.size() << "cached items the server no longer has";
    return int(unseen.size());
}

} // namespace korvane

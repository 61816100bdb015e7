#include "features/sync/application/delta_page_applier.h"

#include "core/common/json_reader.h"
#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/db_connection.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/remote_item_writer.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/row_reader.h"
#include "data_engine/statement.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/table_types.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/domain/sync_log.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace korvane {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> deltaItemIdOf(const DeltaChangeDto& change)
{
    if (change.itemId)
        return change.itemId;
    return json::optString(change.payload, u"id");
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

// Reads a payload's members in place, through the object's own lookup, with no copy of
// a value that is missing or of another type. Counts the members it finds, so that once
// every member is accounted for the rarer spellings need no lookup.
class PayloadReader {
public:
    explicit PayloadReader(const QJsonObject& payload)
        : m_payload(payload)
    {
    }

    bool othersLeft() const { return m_found < m_payload.size(); }

    std::optional<QString> string(QLatin1StringView key)
    {
        const QJsonObject::const_iterator member = find(key);
        if (member == m_payload.constEnd() || !member.value().isString())
            return std::nullopt;
        return member.value().toString();
    }

    std::optional<qint64> number(QLatin1StringView key)
    {
        const QJsonObject::const_iterator member = find(key);
        if (member == m_payload.constEnd() || !member.value().isDouble())
            return std::nullopt;
        // An integer, or a double with an integral value in range, reads as it is without
        // the general reader's variant; any other double is truncated by that reader.
        constexpr qint64 notIntegral = std::numeric_limits<qint64>::min();
        const qint64 integral = member.value().toInteger(notIntegral);
        if (integral != notIntegral)
            return integral;
        return json::truncatedInt64(member.value());
    }

private:
    QJsonObject::const_iterator find(QLatin1StringView key)
    {
        const QJsonObject::const_iterator member = m_payload.constFind(key);
        if (member != m_payload.constEnd())
            ++m_found;
        return member;
    }

    const QJsonObject& m_payload;
    qsizetype m_found = 0;
};

// The kind the change itself gives, none when the row's (or "folder") stands.
std::optional<QString> kindGiven(const std::optional<QString>& itemType, const std::optional<QString>& mimeType)
{
    static const QString folder = QStringLiteral("folder");
    static const QString file = QStringLiteral("file");
    if (itemType) {
        // The service writes the type in capitals: only another spelling pays for a copy.
        const bool capitals = *itemType == QLatin1String("FOLDER") || *itemType == QLatin1String("FILE")
            || *itemType == QLatin1String("SHORTCUT");
        const QString type = capitals ? *itemType : itemType->toUpper();
        if (type == QLatin1String("FOLDER"))
            return folder;
        if (type == QLatin1String("FILE") || type == QLatin1String("SHORTCUT"))
            return file;
    }
    if (mimeType)
        return file;
    return std::nullopt;
}

// The payload's members an upsert reads, each looked up once.
RemoteItemChange payloadItemOf(const QJsonObject& payload)
{
    // The usual members first. "newName" and "newParentId" win over "name" and
    // "parentId", and "newVersion" then "restoredVersion" stand in for a missing
    // "currentVersion"; they are looked up only when the payload holds members not read
    // yet.
    RemoteItemChange given;
    PayloadReader reader(payload);
    given.name = reader.string("name"_L1);
    given.parentId = reader.string("parentId"_L1);
    given.mimeType = reader.string("mimeType"_L1);
    if (given.mimeType && given.mimeType->isEmpty())
        given.mimeType.reset();
    given.kind = kindGiven(reader.string("itemType"_L1), given.mimeType);
    given.sizeBytes = reader.number("sizeBytes"_L1);
    given.contentHash = reader.string("contentHash"_L1);
    given.currentVersion = reader.number("currentVersion"_L1);
    if (reader.othersLeft()) {
        if (std::optional<QString> newName = reader.string("newName"_L1))
            given.name = std::move(newName);
        if (std::optional<QString> newParentId = reader.string("newParentId"_L1))
            given.parentId = std::move(newParentId);
        if (!given.currentVersion)
            given.currentVersion = reader.number("newVersion"_L1);
        if (!given.currentVersion)
            given.currentVersion = reader.number("restoredVersion"_L1);
    }
    if (given.name && given.name->isEmpty())
        given.name.reset();
    return given;
}

void recordSnapshot(const DeltaApplyContext& context, RemoteSnapshotBatch& snapshots, const DeltaChangeDto& change,
    const QString& itemId, const QString& name, const std::optional<QString>& parentId)
{
    if (!context.recordRemoteSnapshots)
        return;
    std::optional<QString> recordedName = name.isEmpty() ? std::nullopt : std::optional(name);
    snapshots.add(itemId, std::move(recordedName), parentId, change.sequenceNumber);
}

// With the row read beforehand: a change without a name, a restoration, or an item with
// local edits (in its row or queued).
void upsertFromPayload(DbConnection& db, const DeltaApplyContext& context, RemoteSnapshotBatch& snapshots,
    const DeltaChangeDto& change, const QString& itemId, const std::optional<DriveItemRow>& row,
    const RemoteItemChange& given)
{
    if (!row && !given.name) {
        qCDebug(lcLocalSync) << "Delta: creation without a name ignored, seq" << change.sequenceNumber;
        return;
    }
    const bool dirty = row && row->localDirty;
    const QString finalName = given.name ? *given.name : row->name;
    std::optional<QString> parentId = given.parentId;
    if (!parentId && row)
        parentId = row->parentId;

    DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = itemId,
        .driveId = context.driveId,
        .name = finalName,
        .kind = given.kind ? *given.kind : (row ? row->kind : QStringLiteral("folder")),
        .createdAt = row ? row->createdAt : context.now,
        .updatedAt = context.now });
    item.parentId = parentId;
    item.currentVersion = given.currentVersion ? *given.currentVersion : (row ? row->currentVersion : 1);
    item.sizeBytes = given.sizeBytes ? *given.sizeBytes : (row ? row->sizeBytes : 0);
    item.mimeType = given.mimeType ? given.mimeType : (row ? row->mimeType : std::nullopt);
    item.contentHash = given.contentHash ? given.contentHash : (row ? row->contentHash : std::nullopt);
    item.remoteSeq = change.sequenceNumber;
    item.syncStatus = dirty ? row->syncStatus : QStringLiteral("synced");
    item.localDirty = dirty;
    DriveTreeStore::upsertOn(db, item);
    recordSnapshot(context, snapshots, change, itemId, finalName, parentId);
}

// A change that names an item with no local edits queued: one statement writes it, the
// row already there (if any) standing in for what the change leaves out, with no read
// before. False, with nothing written, when the row has local edits or already holds
// this change: the path that reads the row first takes those. Once written, the name and
// the parent move on to the snapshot row.
bool upsertNamedFromPayload(DbConnection& db, RemoteItemWriter& writer, RemoteSnapshotBatch& snapshots,
    const DeltaApplyContext& context, const DeltaChangeDto& change, const QString& itemId, RemoteItemChange& given)
{
    if (!writer.write(itemId, given, change.sequenceNumber))
        return false;
    if (!context.recordRemoteSnapshots)
        return true;
    if (given.parentId) {
        snapshots.add(itemId, std::move(given.name), std::move(given.parentId), change.sequenceNumber);
    } else {
        // The row's parent as it stands now: the rows before it go first, so a later
        // one of the same item still wins.
        snapshots.flushOn(db);
        RemoteSnapshotStore::recordWithCachedParentOn(db, itemId, given.name, change.sequenceNumber, context.now);
    }
    return true;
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

// Every type but these creates or updates the item from the payload.
bool upsertsOnly(const QString& type)
{
    static const std::array<QLatin1String, 9> others { QLatin1String("ITEM_DELETED"),
        QLatin1String("ITEM_PERMANENTLY_DELETED"), QLatin1String("ITEM_TRASHED"), QLatin1String("ITEM_RESTORED"),
        QLatin1String("CONFLICT"), QLatin1String("ACCESS_REVOKED"), QLatin1String("PERMISSIONS_CHANGED"),
        QLatin1String("DRIVE_CREATED"), QLatin1String("DRIVE_QUOTA_CHANGED") };
    return std::none_of(others.begin(), others.end(), [&](QLatin1String other) { return type == other; });
}

// The change tells nothing the row does not hold: this client's own content update, whose
// answer the row took when it was pushed, coming back through the journal. The local
// edits waiting since were made on it, so it is no conflict with them; another writer's
// version has a later number.
bool alreadyHeld(const DriveItemRow& row, const RemoteItemChange& given)
{
    return given.currentVersion && given.contentHash && row.contentHash && row.currentVersion >= *given.currentVersion
        && *given.contentHash == *row.contentHash && (!given.name || *given.name == row.name)
        && (!given.parentId || given.parentId == row.parentId);
}

// Changes that name their item, waiting to be written many rows to a statement, each
// with the change it came from for the path that takes them one by one.
struct QueuedItemWrites {
    std::vector<RemoteItemWrite> writes;
    std::vector<const DeltaChangeDto*> changes;
};

// Where a change writes through: the page's statements and snapshot rows.
struct PageWriters {
    DeltaRowLookup rows;
    RemoteItemWriter items;
    RemoteSnapshotBatch snapshots;
    QueuedItemWrites queued;
    // Set once the rows of a page refused a batch: a page that replays changes already
    // applied would have every batch refused, and goes one by one instead.
    bool oneByOne = false;
};

// Up to that many changes wait to be written together.
constexpr std::size_t kMostWrittenTogether = 64;

// Any change without a named write, or whose named write was refused: the row as the
// page's earlier changes left it is read first. given: the payload's values, for the
// types that create or update the item from them.
void applyWithRowRead(DbConnection& db, const DeltaApplyContext& context, PageWriters& writers,
    const QSet<QString>& withOpenEntries, const DeltaChangeDto& change, const QString& itemId,
    const RemoteItemChange* given)
{
    const QString& type = change.changeType;
    const std::optional<DriveItemRow> row = writers.rows.find(itemId);
    if (row && row->remoteSeq && *row->remoteSeq >= change.sequenceNumber)
        return;
    if (context.detectConflicts && ((row && row->localDirty) || withOpenEntries.contains(itemId))
        && !(row && given && alreadyHeld(*row, *given)))
        ConflictDetector::evaluateOn(db, change.changeType, change.sequenceNumber, itemId, context.now);

    if (type == QLatin1String("ITEM_DELETED") || type == QLatin1String("ITEM_PERMANENTLY_DELETED")) {
        AppDatabase::deleteItemAndDescendantsOn(db, itemId);
    } else if (type == QLatin1String("ITEM_TRASHED")) {
        DriveTreeStore::setTrashedOn(db, itemId, true);
    } else if (type == QLatin1String("ITEM_RESTORED")) {
        DriveTreeStore::setTrashedOn(db, itemId, false);
        upsertFromPayload(db, context, writers.snapshots, change, itemId, row, payloadItemOf(change.payload));
    } else if (type == QLatin1String("CONFLICT")) {
        recordRemoteFork(db, context, change, itemId, row.has_value());
    } else if (type == QLatin1String("ACCESS_REVOKED")) {
        if (revokesCurrentUser(context, change.payload))
            DriveTreeStore::removeOn(db, itemId);
    } else if (type == QLatin1String("PERMISSIONS_CHANGED") || type == QLatin1String("DRIVE_CREATED")
        || type == QLatin1String("DRIVE_QUOTA_CHANGED")) {
        return;
    } else {
        upsertFromPayload(db, context, writers.snapshots, change, itemId, row, *given);
    }
}

// Writes the queued changes, in their order. Written together they make the same rows and
// snapshot rows as one by one; from the first batch whose rows refuse any (local edits, a
// change already applied), that batch undone, they go one by one, through the read of the
// row where a change's own write is refused.
void writeQueuedOn(
    DbConnection& db, const DeltaApplyContext& context, PageWriters& writers, const QSet<QString>& withOpenEntries)
{
    QueuedItemWrites& queued = writers.queued;
    if (queued.writes.empty())
        return;
    const std::size_t written = writers.oneByOne ? 0 : writers.items.writeAll(queued.writes);
    if (context.recordRemoteSnapshots) {
        for (std::size_t i = 0; i < written; ++i) {
            RemoteItemWrite& each = queued.writes[i];
            writers.snapshots.add(
                std::move(each.id), std::move(each.change.name), std::move(each.change.parentId), each.remoteSeq);
        }
    }
    writers.oneByOne = written < queued.writes.size();
    for (std::size_t i = written; i < queued.writes.size(); ++i) {
        RemoteItemWrite& each = queued.writes[i];
        const DeltaChangeDto& change = *queued.changes[i];
        if (!upsertNamedFromPayload(db, writers.items, writers.snapshots, context, change, each.id, each.change))
            applyWithRowRead(db, context, writers, withOpenEntries, change, each.id, &each.change);
    }
    queued.writes.clear();
    queued.changes.clear();
}

void applyChange(DbConnection& db, const DeltaApplyContext& context, PageWriters& writers,
    const QSet<QString>& withOpenEntries, const DeltaChangeDto& change, const QString& itemId)
{
    std::optional<RemoteItemChange> given;
    if (upsertsOnly(change.changeType)) {
        given = payloadItemOf(change.payload);
        if (given->name && !withOpenEntries.contains(itemId)) {
            // Its snapshot row needs nothing of the cached row when the change gives the
            // parent: it waits to be written with the next ones.
            if (given->parentId || !context.recordRemoteSnapshots) {
                writers.queued.writes.push_back({ itemId, std::move(*given), change.sequenceNumber });
                writers.queued.changes.push_back(&change);
                if (writers.queued.writes.size() >= kMostWrittenTogether)
                    writeQueuedOn(db, context, writers, withOpenEntries);
                return;
            }
            writeQueuedOn(db, context, writers, withOpenEntries);
            if (upsertNamedFromPayload(db, writers.items, writers.snapshots, context, change, itemId, *given))
                return;
        }
    }
    // What it reads next includes the rows the changes before it wrote.
    writeQueuedOn(db, context, writers, withOpenEntries);
    applyWithRowRead(db, context, writers, withOpenEntries, change, itemId, given ? &*given : nullptr);
}

bool deletes(const DeltaChangeDto& change)
{
    return change.changeType == QLatin1String("ITEM_DELETED")
        || change.changeType == QLatin1String("ITEM_PERMANENTLY_DELETED");
}

// The conflict check only looks at items with local edits: those the journal still has
// to push are found for the whole page in one statement. The page's ids are gathered only
// when the journal holds any such entry, which it mostly does not.
QSet<QString> deltaItemsWithOpenEntries(DbConnection& db, const DeltaPage& page)
{
    if (!SyncJournalStore::anyOpenOn(db))
        return {};
    QStringList ids;
    ids.reserve(qsizetype(page.changes.size()));
    for (const DeltaChangeDto& change : page.changes) {
        if (std::optional<QString> id = deltaItemIdOf(change))
            ids.append(std::move(*id));
    }
    return SyncJournalStore::withOpenEntriesOn(db, ids);
}

} // namespace

namespace {

// seen, when given, collects the ids the page names and did not delete.
void applyPage(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page, QSet<QString>* seen)
{
    AccountStateStore::requireOwnerOn(db, context.tablesOwner);
    const QSet<QString> withOpenEntries
        = context.detectConflicts ? deltaItemsWithOpenEntries(db, page) : QSet<QString>();
    PageWriters writers { DeltaRowLookup(db), RemoteItemWriter(db, context.driveId, context.now),
        RemoteSnapshotBatch(context.now, context.recordRemoteSnapshots ? page.changes.size() : 0), {} };
    writers.queued.writes.reserve(kMostWrittenTogether);
    writers.queued.changes.reserve(kMostWrittenTogether);
    if (seen)
        seen->reserve(qsizetype(page.changes.size()));
    for (const DeltaChangeDto& change : page.changes) {
        if (const std::optional<QString> itemId = deltaItemIdOf(change)) {
            applyChange(db, context, writers, withOpenEntries, change, *itemId);
            if (seen && deletes(change))
                seen->remove(*itemId);
            else if (seen)
                seen->insert(*itemId);
        }
        if (context.afterChange)
            context.afterChange(change);
    }
    writeQueuedOn(db, context, writers, withOpenEntries);
    writers.snapshots.flushOn(db);
}

} // namespace

void DeltaPageApplier::applyOn(DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page)
{
    applyPage(db, context, page, nullptr);
}

QSet<QString> DeltaPageApplier::applySnapshotPageOn(
    DbConnection& db, const DeltaApplyContext& context, const DeltaPage& page)
{
    QSet<QString> seen;
    applyPage(db, context, page, &seen);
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

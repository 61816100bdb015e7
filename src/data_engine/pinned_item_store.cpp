/*
 * Reads and writes the pinned_items table through jobs handed to AppDatabase, which gives each job
 * a DbConnection. The methods are plain functions that return the database's task, so their
 * parameters are gone once they return; that is why the jobs own their arguments by move.
 * Unpinning touches a second table and uses a transaction, and the two watches pass the tables to
 * follow along with a query that captures nothing.
 */
#include "data_engine/pinned_item_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

namespace korvane {

namespace {
const QString kPinnedByItem = QStringLiteral("\"item_id\" = ?");
// Pins made within the same second: the later one first.
const QString kNewestPinFirst = QStringLiteral("\"pinned_at\" DESC, rowid DESC");
const QString kPinnedItems = QStringLiteral("pinned_items");
} // namespace

PinnedItemStore::PinnedItemStore(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

QCoro::Task<> PinnedItemStore::pin(QString itemId, QString driveId, bool isFolder)
{
    // The clock is read here and not in the job, so the pin carries the time of the call however
    // long the job waits.
    PinnedItemsCompanion row = PinnedItemsCompanion::insert({
        .itemId = std::move(itemId),
        .driveId = std::move(driveId),
        .pinnedAt = m_clock.nowUtc(),
    });
    row.isFolder = isFolder;
    return m_database.run<void>([row = std::move(row)](DbConnection& db) { db.upsert<PinnedItemsTable>(row); });
}

QCoro::Task<std::optional<QString>> PinnedItemStore::unpin(QString itemId)
{
    return m_database.transaction<std::optional<QString>>(
        [itemId = std::move(itemId)](DbConnection& db) -> std::optional<QString> {
            // Read before the delete, which would otherwise take the drive id with it.
            const std::optional<PinnedItemRow> row = db.selectOne<PinnedItemsTable>({ kPinnedByItem, { itemId } });
            db.deleteWhere<PinnedItemsTable>({ kPinnedByItem, { itemId } });
            // Done before the check for a missing row, so a cached copy still flagged without a
            // pin is cleared too.
            CachedFilesCompanion unpinned;
            unpinned.pinned = false;
            db.update<CachedFilesTable>(unpinned, { QStringLiteral("\"item_id\" = ?"), { itemId } });
            if (!row)
                return std::nullopt;
            return row->driveId;
        });
}

QCoro::Task<bool> PinnedItemStore::isPinned(QString itemId)
{
    return m_database.run<bool>([itemId = std::move(itemId)](DbConnection& db) {
        // The row's existence is the whole answer; the pinned flag in the cached file's row is not
        // consulted.
        return db.selectOne<PinnedItemsTable>({ kPinnedByItem, { itemId } }).has_value();
    });
}

QCoro::Task<QStringList> PinnedItemStore::pinnedItemIds(QString driveId)
{
    return m_database.run<QStringList>([driveId = std::move(driveId)](DbConnection& db) {
        QStringList ids;
        // With no ORDER BY the order of the ids is not fixed. A drive without pins gives an empty
        // list.
        db.query(QStringLiteral("SELECT \"item_id\" FROM \"pinned_items\" WHERE \"drive_id\" = ?"), { driveId },
            [&](Statement& row) { ids << row.columnText(0); });
        return ids;
    });
}

std::unique_ptr<LiveQuery<std::vector<PinnedItemRow>>> PinnedItemStore::watchPinned()
{
    return m_database.watch<std::vector<PinnedItemRow>>(
        { kPinnedItems }, [](DbConnection& db) { return db.select<PinnedItemsTable>({}, kNewestPinFirst); });
}

std::unique_ptr<LiveQuery<std::vector<PinnedItemDetail>>> PinnedItemStore::watchPinnedDetailed()
{
    // The names come from drive_items, so it must be listed too: a rename there changes no row of
    // pinned_items.
    return m_database.watch<std::vector<PinnedItemDetail>>(
        { kPinnedItems, QStringLiteral("drive_items") }, [](DbConnection& db) {
            // The LEFT JOIN keeps a pin whose item has no row in drive_items; an inner join would
            // drop it from the list.
            std::vector<PinnedItemDetail> details;
            db.query(
                QStringLiteral("SELECT p.\"item_id\", p.\"drive_id\", p.\"is_folder\", p.\"pinned_at\", d.\"name\" "
                               "FROM \"pinned_items\" p LEFT JOIN \"drive_items\" d ON d.\"id\" = p.\"item_id\" "
                               "ORDER BY p.\"pinned_at\" DESC, p.rowid DESC"),
                {}, [&](Statement& row) {
                    // The column numbers follow the SELECT list, from 0 for item_id to 4 for name,
                    // and must change with it.
                    PinnedItemDetail detail;
                    detail.itemId = row.columnText(0);
                    detail.driveId = row.columnText(1);
                    detail.isFolder = row.columnInt64(2) != 0;
                    detail.pinnedAt = QDateTime::fromSecsSinceEpoch(row.columnInt64(3));
                    // NULL when the join found no item: the name then keeps its initial value.
                    if (!row.columnIsNull(4))
                        detail.name = row.columnText(4);
                    details.push_back(std::move(detail));
                });
            return details;
        });
}

} // namespace korvane

/*
 * Answers where an item's downloaded copy lies and sets its pinned flag, with the cached-files
 * table and the disk checked together. Each call is one job queued on the database worker, so
 * lookups and flag changes take effect in the order issued. The jobs hold copies of their
 * arguments, not a pointer to this store.
 */
#include "data_engine/cached_file_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

#include <QFileInfo>

namespace korvane {

namespace {
const QString kCachedByItem = QStringLiteral("\"item_id\" = ?");
} // namespace

CachedFileStore::CachedFileStore(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool CachedFileStore::isFresh(const std::optional<QString>& storedHash, const std::optional<QString>& expectedHash)
{
    // With nothing to compare against, even a row without a stored hash passes. Stored "AB12"
    // matches expected "ab12"; a missing stored hash does not.
    if (!expectedHash || expectedHash->isEmpty())
        return true;
    return storedHash && !storedHash->isEmpty() && storedHash->compare(*expectedHash, Qt::CaseInsensitive) == 0;
}

QCoro::Task<std::optional<QString>> CachedFileStore::cachedPath(QString itemId, std::optional<QString> expectedHash)
{
    // The file is looked at on the worker too, so the caller's thread never touches the disk.
    return m_database.run<std::optional<QString>>(
        [itemId = std::move(itemId), expectedHash = std::move(expectedHash), now = m_clock.nowUtc()](
            DbConnection& db) -> std::optional<QString> {
            const std::optional<CachedFileRow> row = db.selectOne<CachedFilesTable>({ kCachedByItem, { itemId } });
            if (!row || !QFileInfo(row->path).isFile() || !isFresh(row->contentHash, expectedHash))
                return std::nullopt;
            CachedFilesCompanion touched;
            touched.lastAccessAt = now;
            // Reached only after every check has passed, so a stale or vanished copy keeps its old
            // access time.
            db.update<CachedFilesTable>(touched, { kCachedByItem, { itemId } });
            return row->path;
        });
}

QCoro::Task<> CachedFileStore::setPinned(QString itemId, bool pinned)
{
    return m_database.run<void>([itemId = std::move(itemId), pinned](DbConnection& db) {
        CachedFilesCompanion change;
        change.pinned = pinned;
        // An item without a row matches nothing, and the call still completes normally.
        db.update<CachedFilesTable>(change, { kCachedByItem, { itemId } });
    });
}

} // namespace korvane

/*
 * Turns item ids and blocked rows into named places by walking parent ids through the local cache.
 * Both public lookups end in the same walk, which climbs one cached folder at a time and builds
 * the path from the names it meets. A gap in the cache shortens the path instead of failing the
 * lookup. A single lookup logs a standard exception and answers none, while the list of blocked
 * files lets errors reach its caller.
 */
#include "features/admin/application/scanned_item_resolver.h"

#include "data_engine/drive_item_row_mapper.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/local_drive_repository.h"
#include "features/admin/application/admin_log.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

namespace {

// Deeper trees are named from this many folders up; a damaged cache cannot loop.
constexpr int kMaxDepth = 64;

} // namespace

ScannedItemResolver::ScannedItemResolver(LocalDriveRepository& cache, DriveTreeStore& tree)
    : m_cache(cache)
    , m_tree(tree)
{
}

// For a file in "2024", inside "Reports", inside the root, the walk prepends "2024", then
// "Reports", stops at the root and yields "Reports / 2024". A file directly in the root gets an
// empty path, but still has the root as its folder.
QCoro::Task<ScannedItemPlace> ScannedItemResolver::placeOf(DriveItem item)
{
    ScannedItemPlace place { .itemId = item.id,
        .driveId = item.driveId,
        .name = item.name,
        .folderPath = {},
        .folderId = item.parentId,
        .folder = std::nullopt,
        .scanStatus = item.scanStatus,
        .dlpStatus = item.dlpStatus };
    QStringList folders;
    // Starts with the item itself, so a parent chain that leads back to it ends the walk as any
    // other cycle does.
    QSet<QString> seen { item.id };
    std::optional<QString> parentId = item.parentId;
    while (parentId && !seen.contains(*parentId) && folders.size() < kMaxDepth) {
        seen.insert(*parentId);
        QCoro::Task<std::optional<DriveItem>> reading = m_cache.cachedItem(*parentId);
        const std::optional<DriveItem> parent = co_await std::move(reading);
        // Set in the first round only, so it is the direct parent; if that one is not cached the
        // walk stops and folder stays empty.
        if (parent && !place.folder)
            place.folder = parent;
        // The drive's root has no parent and is not named in the path.
        if (!parent || !parent->parentId)
            break;
        folders.prepend(parent->name);
        parentId = parent->parentId;
    }
    place.folderPath = folders.join(QStringLiteral(" / "));
    co_return place;
}

QCoro::Task<std::optional<ScannedItemPlace>> ScannedItemResolver::resolve(QString itemId)
{
    std::optional<ScannedItemPlace> place;
    // An empty id is answered without asking the cache.
    if (itemId.isEmpty())
        co_return place;
    try {
        QCoro::Task<std::optional<DriveItem>> reading = m_cache.cachedItem(itemId);
        const std::optional<DriveItem> item = co_await std::move(reading);
        if (!item)
            co_return place;
        QCoro::Task<ScannedItemPlace> placing = placeOf(*item);
        // Assigned only once the whole walk is done, so an exception on the way leaves none and
        // not a half-filled place.
        place = co_await std::move(placing);
    } catch (const std::exception& error) {
        qCWarning(lcAdmin) << "scanned item lookup failed:" << error.what();
    }
    co_return place;
}

QCoro::Task<QList<ScannedItemPlace>> ScannedItemResolver::blockedFiles(QString driveId)
{
    QList<ScannedItemPlace> places;
    QCoro::Task<std::vector<DriveItemRow>> reading = m_tree.securityBlockedFiles(driveId);
    const std::vector<DriveItemRow> rows = co_await std::move(reading);
    for (const DriveItemRow& row : rows) {
        // The rows are placed one after another, each walk awaited before the next starts, so the
        // time grows with the number of files and their depth.
        QCoro::Task<ScannedItemPlace> placing = placeOf(DriveItemRowMapper::toDomain(row));
        ScannedItemPlace place = co_await std::move(placing);
        places.append(std::move(place));
    }
    // Case is ignored, so "alpha" comes before "Beta"; paths that differ only in case keep the
    // order the store gave them.
    std::stable_sort(places.begin(), places.end(), [](const ScannedItemPlace& a, const ScannedItemPlace& b) {
        return a.displayPath().compare(b.displayPath(), Qt::CaseInsensitive) < 0;
    });
    co_return places;
}

} // namespace korvane

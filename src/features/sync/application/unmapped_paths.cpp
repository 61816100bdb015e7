#include "features/sync/application/unmapped_paths.h"

#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/path_item_map.h"

#include <QFile>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane {

LocalTreeListing::BatchFilter unmappedEntries(const PathItemMap& mapping)
{
    return [&mapping](std::span<const LocalTreeEntry> entries, std::span<bool> keep) {
        QVarLengthArray<QStringView, 64> paths;
        for (const LocalTreeEntry& entry : entries)
            paths.append(entry.path);
        mapping.containsEach(std::span<const QStringView>(paths.constData(), std::size_t(paths.size())), keep);
        for (bool& unmapped : keep)
            unmapped = !unmapped;
    };
}

LocalTreeListing::BatchFilter unmappedOrUnreadableEntries(const PathItemMap& mapping)
{
    return [unmapped = unmappedEntries(mapping)](std::span<const LocalTreeEntry> entries, std::span<bool> keep) {
        unmapped(entries, keep);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!keep[i] && entries[i].isDirectory)
                keep[i] = !readableHere(entries[i].path, true);
        }
    };
}

bool readableHere(const QString& path, bool isDirectory)
{
    // A folder is read by listing it and going into it.
    return access(QFile::encodeName(path).constData(), isDirectory ? R_OK | X_OK : R_OK) == 0;
}

void UnmappedPaths::forgetAll()
{
    m_paths.clear();
    m_coversFolder = false;
}

void UnmappedPaths::takeRemovals(PathItemMap& mapping)
{
    const QSet<QString> removed = mapping.takeRemoved();
    for (const QString& path : removed)
        m_paths.insert(path);
}

void UnmappedPaths::takeListing(const LocalTreeListing& listing, const PathItemMap& mapping)
{
    listing.visitWhere(
        unmappedOrUnreadableEntries(mapping), [this](const LocalTreeEntry& entry) { m_paths.insert(entry.path); });
    m_coversFolder = true;
}

void UnmappedPaths::followFolderMove(const QString& from, const QString& to, PathItemMap& mapping)
{
    // What left the mapping before the move lay below the old path too.
    takeRemovals(mapping);
    const QString fromPrefix = from + QLatin1Char('/');
    const QString toPrefix = to + QLatin1Char('/');
    QStringList moved;
    for (const QString& path : std::as_const(m_paths)) {
        if (path == from || path.startsWith(fromPrefix))
            moved.append(path);
    }
    for (const QString& path : std::as_const(moved)) {
        m_paths.remove(path);
        m_paths.insert(path == from ? to : toPrefix + path.mid(fromPrefix.size()));
    }
    // The folder itself is looked at again, with all it holds.
    m_paths.insert(to);
}

bool UnmappedPaths::look(
    const QString& root, PathItemMap& mapping, const Judge& judge, const LinkSink& link, const UnreadableSink& unreadable)
{
    takeRemovals(mapping);
    // What the judge's announcements add meanwhile joins what the look keeps.
    const QSet<QString> looking = std::exchange(m_paths, {});
    QSet<QString> next;
    const LocalTreeScanner::Visitor visit = [&](const LocalTreeEntry& entry) {
        const bool mapped = mapping.contains(entry.path);
        // Unreadable, a file could not be sent nor a folder's content known: both wait,
        // looked at again each time, until they can be read.
        if ((entry.isDirectory || !mapped) && !readableHere(entry.path, entry.isDirectory)) {
            if (unreadable)
                unreadable(entry.path);
            next.insert(entry.path);
            return;
        }
        if (!mapped && judge(entry.path, entry.isDirectory))
            next.insert(entry.path);
    };
    if (!m_coversFolder) {
        LocalTreeScanner::scan(root, LocalTreeScanner::Detail::kinds, visit, link);
        m_paths.unite(next);
        m_coversFolder = true;
        return true;
    }
    // Sorted, a folder comes before what it holds, as in a walk: announced first, it is
    // made on the service first, and what its own walk below met is not looked at twice.
    QStringList paths(looking.cbegin(), looking.cend());
    std::sort(paths.begin(), paths.end());
    QString rootPrefix = root;
    while (rootPrefix.endsWith(QLatin1Char('/')))
        rootPrefix.chop(1);
    rootPrefix += QLatin1Char('/');
    QSet<QString> seen;
    const LocalTreeScanner::Visitor visitBelow = [&](const LocalTreeEntry& entry) {
        if (!seen.contains(entry.path)) {
            seen.insert(entry.path);
            visit(entry);
        }
    };
    for (const QString& path : std::as_const(paths)) {
        if (!path.startsWith(rootPrefix) || seen.contains(path))
            continue;
        struct stat info { };
        // Gone: nothing is left there to send.
        if (lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            if (link)
                link(path);
            continue;
        }
        const bool isDirectory = S_ISDIR(info.st_mode);
        if (!isDirectory && !S_ISREG(info.st_mode))
            continue;
        seen.insert(path);
        visit(LocalTreeEntry { path, isDirectory });
        if (isDirectory)
            LocalTreeScanner::scan(path, LocalTreeScanner::Detail::kinds, visitBelow, link);
    }
    m_paths.unite(next);
    return false;
}

} // namespace korvane

/*
 * Resolves an item to one of its mapped paths by asking the disk at each call.
 */
#include "features/sync/application/mirror_state.h"

#include <QFileInfo>

namespace korvane {

std::optional<QString> MirrorState::fileOf(const QString& itemId) const
{
    for (const QString& path : mapping.pathsOf(itemId)) {
        // isFile() follows links, so a link to a regular file would pass without the second test.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> MirrorState::existingPathOf(const QString& itemId) const
{
    for (const QString& path : mapping.pathsOf(itemId)) {
        const QFileInfo info(path);
        if ((info.isFile() || info.isDir()) && !info.isSymLink())
            return path;
    }
    return std::nullopt;
}

} // namespace korvane

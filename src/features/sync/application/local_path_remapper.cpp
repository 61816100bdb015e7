#include "features/sync/application/local_path_remapper.h"

#include "features/sync/application/mirror_state.h"
#include "features/sync/domain/local_change.h"
#include "platform_adapter/path_rules.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

namespace korvane {

LocalPathRemapper::LocalPathRemapper(MirrorState& state, const PathRules& rules)
    : m_state(state)
    , m_rules(rules)
{
}

void LocalPathRemapper::moveKnownContent(const QString& oldPath, const QString& newPath)
{
    // What the mirror knows of the bytes at a path goes with them, or the next pull
    // could only judge the moved copy by its length.
    const QString oldPrefix = oldPath + m_rules.separator();
    const QString newPrefix = newPath + m_rules.separator();
    const auto moved = [&](const QString& path) -> std::optional<QString> {
        if (path == oldPath)
            return newPath;
        if (path.startsWith(oldPrefix))
            return newPrefix + path.mid(oldPrefix.size());
        return std::nullopt;
    };
    for (const QString& path : m_state.contentHashes.keys()) {
        if (const std::optional<QString> target = moved(path))
            m_state.contentHashes.insert(*target, m_state.contentHashes.take(path));
    }
    for (const QString& path : QSet<QString>(m_state.unverifiedUploads)) {
        if (const std::optional<QString> target = moved(path)) {
            m_state.unverifiedUploads.remove(path);
            m_state.unverifiedUploads.insert(*target);
        }
    }
}

std::pair<QString, QString> LocalPathRemapper::remapSubtree(const QString& oldPath, const QString& newPath)
{
    const QString oldPrefix = oldPath + m_rules.separator();
    const QString newPrefix = newPath + m_rules.separator();
    for (const auto& [path, itemId] : m_state.mapping.entries()) {
        if (path.startsWith(oldPrefix)) {
            m_state.mapping.remove(path);
            m_state.mapping.set(newPrefix + path.mid(oldPrefix.size()), itemId);
        }
    }
    for (const QString& path : m_state.contentHashes.keys()) {
        if (path.startsWith(oldPrefix))
            m_state.contentHashes.insert(newPrefix + path.mid(oldPrefix.size()), m_state.contentHashes.take(path));
    }
    m_state.followFolderMove(oldPath, newPath);
    m_folderMoves.append({ oldPrefix, newPrefix });
    if (m_folderMoves.size() > maxFolderMovesKept)
        m_folderMoves.removeFirst();
    return { oldPrefix, newPrefix };
}

void LocalPathRemapper::followFolderMoves(LocalChange& removed) const
{
    // A file deleted in a folder just before the folder's rename was sent: its removal
    // still names the old place, where nothing is mapped any more. Dropped, it would
    // leave the item mapped at the new place with no file there, and the next pull
    // would bring it back.
    if (m_state.mapping.contains(removed.path))
        return;
    QString path = removed.path;
    for (const auto& [oldPrefix, newPrefix] : m_folderMoves) {
        if (path.startsWith(oldPrefix))
            path = newPrefix + path.mid(oldPrefix.size());
    }
    const QFileInfo there(path);
    if (path != removed.path && m_state.mapping.contains(path) && !there.exists() && !there.isSymLink())
        removed.path = path;
}

} // namespace korvane

/*
 * Decides by text first, then by canonical paths, whether a path belongs to the sync folder. The
 * canonical root is taken once, at construction, and is empty if the folder does not exist then;
 * resolvesInside in that case refuses everything.
 */
#include "features/sync/application/mirror_path_guard.h"

#include "platform_adapter/path_rules.h"

#include <QFileInfo>

namespace korvane {

MirrorPathGuard::MirrorPathGuard(const PathRules& rules, const QString& syncRoot)
    : m_rules(rules)
    , m_root(rules.normalize(syncRoot))
    , m_canonicalRoot(QFileInfo(syncRoot).canonicalFilePath())
{
}

bool MirrorPathGuard::isWithinText(const QString& path) const
{
    return !m_root.isEmpty() && (m_rules.equals(path, m_root) || m_rules.isInside(path, m_root));
}

bool MirrorPathGuard::resolvesInside(const QString& canonical) const
{
    return !canonical.isEmpty() && !m_canonicalRoot.isEmpty()
        && (m_rules.equals(canonical, m_canonicalRoot) || m_rules.isInside(canonical, m_canonicalRoot));
}

bool MirrorPathGuard::allows(const QString& path) const
{
    if (!isWithinText(path))
        return false;
    QString probe = m_rules.normalize(path);
    // Climbs to the nearest existing entry: for a/b.txt with no folder a yet, the sync folder
    // itself is what gets resolved.
    while (!probe.isEmpty()) {
        const QFileInfo info(probe);
        // Tested before exists(), which follows links and is false for a dangling one: the climb
        // would go on and accept its parent.
        if (info.isSymLink())
            return resolvesInside(info.canonicalFilePath());
        if (info.exists())
            return resolvesInside(info.canonicalFilePath());
        const QString parent = m_rules.parent(probe);
        if (parent == probe)
            break;
        probe = parent;
    }
    return false;
}

bool MirrorPathGuard::allowsRemoval(const QString& path) const
{
    if (m_root.isEmpty() || !m_rules.isInside(path, m_root))
        return false;
    // A folder of the tree replaced by a link to a folder elsewhere puts the files the
    // mapping still names there outside: only the parent's real place tells.
    const QFileInfo parent(m_rules.parent(path));
    return parent.isDir() && resolvesInside(parent.canonicalFilePath());
}

} // namespace korvane

/*
 * Works on path text alone, without touching the disk: subtreePrefix closes a path with a
 * separator, inSubtree tests against that prefix, and the journal store passes the same prefix to
 * prefixUpperBound for its SQL range.
 */
#include "data_engine/local_mirror_paths.h"

#include "platform_adapter/path_rules.h"

namespace korvane::LocalMirrorPaths {

namespace {
QString withoutTrailingSeparators(const PathRules& rules, QString path)
{
    while (path.endsWith(rules.separator()))
        path.chop(1);
    return path;
}
} // namespace

QString subtreePrefix(const PathRules& rules, const QString& path)
{
    if (path.endsWith(rules.separator()))
        return path;
    return path + rules.separator();
}

bool inSubtree(const PathRules& rules, const QString& candidate, const QString& path)
{
    return candidate == path || candidate.startsWith(subtreePrefix(rules, path));
}

QString rekeyed(const PathRules& rules, const QString& candidate, const QString& oldPath, const QString& newPath)
{
    if (candidate == oldPath)
        return newPath;
    const QString oldBase = withoutTrailingSeparators(rules, oldPath);
    // The remainder keeps its leading separator, so moving "R\a" to "D:\" turns "R\a\b" into "D:"
    // plus "\b", not a doubled separator.
    return withoutTrailingSeparators(rules, newPath) + candidate.mid(oldBase.size());
}

QString prefixUpperBound(const QString& prefix)
{
    Q_ASSERT(!prefix.isEmpty());
    QString bound = prefix;
    // With "/" as separator, "R/a/" becomes "R/a0".
    bound.back() = QChar(char16_t(bound.back().unicode() + 1));
    return bound;
}

} // namespace korvane::LocalMirrorPaths

/*
 * Does path arithmetic on text alone, without looking at the disk. The concrete rule sets supply
 * the separators, the root split and the letter case, while components() resolves a path into
 * parts that normalize(), parent() and fileName() build on; the comparisons work on normalized
 * text. Links are not followed, so "a/link/.." becomes "a" wherever the link points.
 */
#include "platform_adapter/path_rules.h"

#include "platform_adapter/posix_path_rules.h"
#include "platform_adapter/windows_path_rules.h"

namespace korvane {

const PathRules& PathRules::windows()
{
    static const WindowsPathRules rules;
    return rules;
}

const PathRules& PathRules::posix()
{
    static const PosixPathRules rules;
    return rules;
}

const PathRules& PathRules::native()
{
    return posix();
}

bool PathRules::isValidFileName(const QString& name) const
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (isInvalidCharacter(c))
            return false;
    }
    return !isReservedName(name);
}

QString PathRules::root(const QString& path) const
{
    return splitRoot(path).root;
}

QStringList PathRules::components(const QString& path) const
{
    const RootSplit split = splitRoot(path);
    QStringList parts;
    QString current;
    const auto flush = [&] {
        // Doubled separators leave an empty part here: "a//./b" gives "a" and "b".
        if (current.isEmpty() || current == QLatin1String(".")) {
            // nothing to keep
        } else if (current == QLatin1String("..")) {
            // ".." cancels the part before it. With none left it is dropped under a root, which
            // has nothing above it, but kept in a path without one: "a/../../b" gives ".." and
            // "b".
            if (!parts.isEmpty() && parts.last() != QLatin1String(".."))
                parts.removeLast();
            else if (split.root.isEmpty())
                parts.append(current);
        } else {
            parts.append(current);
        }
        current.clear();
    };
    for (qsizetype i = split.length; i < path.size(); ++i) {
        if (isSeparator(path.at(i)))
            flush();
        else
            current.append(path.at(i));
    }
    // The last part has no separator after it to trigger this.
    flush();
    return parts;
}

QString PathRules::normalize(const QString& path) const
{
    return root(path) + components(path).join(separator());
}

QString PathRules::join(const QString& base, const QString& child) const
{
    if (base.isEmpty() || isAbsolute(child))
        return child;
    if (child.isEmpty())
        return base;
    qsizetype end = base.size();
    // Trailing separators are cut, but never into the root: "/a//" is cut to "/a", while "/" stays
    // whole and so needs no separator added below.
    while (end > 0 && isSeparator(base.at(end - 1)) && end > splitRoot(base).length)
        --end;
    qsizetype start = 0;
    while (start < child.size() && isSeparator(child.at(start)))
        ++start;
    const QString head = base.left(end);
    if (!head.isEmpty() && isSeparator(head.back()))
        return head + child.mid(start);
    return head + separator() + child.mid(start);
}

QString PathRules::parent(const QString& path) const
{
    QStringList parts = components(path);
    const QString rootText = root(path);
    // A root alone or a single relative part has no parent: "a" gives an empty text, but "/a"
    // gives "/".
    if (parts.isEmpty() || (parts.size() == 1 && rootText.isEmpty()))
        return {};
    parts.removeLast();
    return rootText + parts.join(separator());
}

QString PathRules::fileName(const QString& path) const
{
    const QStringList parts = components(path);
    return parts.isEmpty() ? QString() : parts.last();
}

bool PathRules::equals(const QString& a, const QString& b) const
{
    return normalize(a).compare(normalize(b), caseSensitivity()) == 0;
}

std::optional<QString> PathRules::relativePath(const QString& path, const QString& folder) const
{
    const QString normalPath = normalize(path);
    const QString normalFolder = normalize(folder);
    if (normalFolder.isEmpty() || normalPath.isEmpty())
        return std::nullopt;
    if (normalPath.compare(normalFolder, caseSensitivity()) == 0)
        return QString();
    // The closing separator keeps "/ab" from counting as inside "/a"; a root such as "/" already
    // ends with one. For "/a/b/c" and the folder "/a", cutting off "/a/" leaves "b/c".
    const QString prefix = isSeparator(normalFolder.back()) ? normalFolder : normalFolder + separator();
    if (normalPath.size() > prefix.size() && normalPath.startsWith(prefix, caseSensitivity()))
        return normalPath.mid(prefix.size());
    return std::nullopt;
}

bool PathRules::isInside(const QString& path, const QString& folder) const
{
    const std::optional<QString> relative = relativePath(path, folder);
    // An empty relative path means the folder itself, which does not count as inside.
    return relative && !relative->isEmpty();
}

QString PathRules::withPreferredSeparators(const QString& path) const
{
    // Unlike normalize(), this keeps the length: dots and doubled separators stay.
    QString result = path;
    for (QChar& c : result) {
        if (isSeparator(c))
            c = separator();
    }
    return result;
}

} // namespace korvane

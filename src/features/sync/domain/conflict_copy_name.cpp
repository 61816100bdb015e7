#include "features/sync/domain/conflict_copy_name.h"

#include "platform_adapter/path_rules.h"

namespace korvane {

namespace {

bool isHexadecimal(const QString& text)
{
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digit && !lower && !upper)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> ConflictCopyName::forName(const QString& fileName, const QString& contentHash)
{
    const QString prefix = contentHash.left(12);
    if (prefix.isEmpty() || !isHexadecimal(prefix))
        return std::nullopt;
    // A leading dot belongs to the name (".bashrc" has no extension).
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return stem + QStringLiteral(" (conflit ") + prefix + QLatin1Char(')') + extension;
}

std::optional<QString> ConflictCopyName::forPath(
    const PathRules& rules, const QString& localPath, const QString& contentHash)
{
    const std::optional<QString> name = forName(rules.fileName(localPath), contentHash);
    if (!name)
        return std::nullopt;
    return rules.join(rules.parent(localPath), *name);
}

bool ConflictCopyName::isCopyOf(const QString& copyName, const QString& originalName)
{
    const QString opening = QStringLiteral(" (conflit ");
    const qsizetype dot = originalName.lastIndexOf(QLatin1Char('.'));
    const qsizetype stemLength = dot > 0 ? dot : originalName.size();
    const qsizetype hashLength = copyName.size() - originalName.size() - opening.size() - 1;
    if (hashLength < 1 || hashLength > 12)
        return false;
    const QString prefix = copyName.mid(stemLength + opening.size(), hashLength);
    return forName(originalName, prefix) == copyName;
}

} // namespace korvane

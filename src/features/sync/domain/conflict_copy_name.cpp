#include "features/sync/domain/conflict_copy_name.h"

#include "core/common/file_name_bytes.h"
#include "platform_adapter/path_rules.h"

#include <algorithm>
#include <climits>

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
    const QString mark = QStringLiteral(" (conflit ") + prefix + QLatin1Char(')');
    // A name near the length a file name holds would leave no room for the mark: the
    // rename would fail at every pull and the conflict never be set aside. Its stem gives way.
    const qsizetype room = NAME_MAX - mark.toUtf8().size() - extension.toUtf8().size();
    return leftUtf8Bytes(stem, std::max<qsizetype>(room, 1)) + mark + extension;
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
    const qsizetype start = copyName.lastIndexOf(opening);
    if (start < 0)
        return false;
    const qsizetype hashStart = start + opening.size();
    const qsizetype end = copyName.indexOf(QLatin1Char(')'), hashStart);
    const qsizetype hashLength = end - hashStart;
    if (end < 0 || hashLength < 1 || hashLength > 12)
        return false;
    return forName(originalName, copyName.mid(hashStart, hashLength)) == copyName;
}

} // namespace korvane

/*
 * Turns a cache folder, an item id and a file name into the two paths of a download. The id
 * becomes a fixed-form segment, the name is cleaned and shortened, and pathsFor joins them and
 * checks the result before handing it out.
 */
#include "features/download/domain/cache_file_names.h"

#include "core/common/local_file_name.h"
#include "features/download/domain/download_errors.h"
#include "platform_adapter/path_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kMaxKeptExtension = 16;

bool isPlainIdCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || c == QLatin1Char('-');
}

QString withoutTrailingDotsAndSpaces(QString name)
{
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name;
}

// Cuts to at most `length` UTF-16 units without splitting a surrogate pair.
QString cutCodeUnits(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // Steps back one unit when the cut would separate the halves of a pair, so the result may be
    // one unit shorter than asked.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString shortened(const QString& name)
{
    if (name.size() <= CacheFileNames::kMaxNameLength)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionLength = dot > 0 ? name.size() - dot : 0;
    // The length counts the dot, so ".pdf" is 4 and leaves 116 units to the stem. A leading dot, a
    // lone final dot or a tail over 16 units is cut as plain text.
    if (extensionLength > 1 && extensionLength <= kMaxKeptExtension) {
        const QString stem = cutCodeUnits(name.left(dot), CacheFileNames::kMaxNameLength - extensionLength);
        return stem + name.mid(dot);
    }
    // The cut may leave a dot or space at the end, which Windows drops from file names.
    return withoutTrailingDotsAndSpaces(cutCodeUnits(name, CacheFileNames::kMaxNameLength));
}

} // namespace

QString CacheFileNames::itemSegment(const QString& itemId)
{
    const bool plain = !itemId.isEmpty() && itemId.size() <= kMaxPlainIdLength
        && std::all_of(itemId.begin(), itemId.end(), isPlainIdCharacter);
    if (plain)
        return itemId;
    const QByteArray digest = QCryptographicHash::hash(itemId.toUtf8(), QCryptographicHash::Sha256);
    return QLatin1Char('_') + QString::fromLatin1(digest.toHex());
}

QString CacheFileNames::safeName(const QString& fileName)
{
    // The byte limit goes first; shortening afterwards only removes text, so it cannot exceed that
    // limit again.
    return shortened(localFileName(fileName, kMaxNameBytes, kUnnamed));
}

CachePaths CacheFileNames::pathsFor(const QString& cacheDir, const QString& itemId, const QString& fileName)
{
    const QString folder = QDir::cleanPath(cacheDir);
    const QString segment = itemSegment(itemId) + QStringLiteral("__") + safeName(fileName);
    const QString finalPath = folder + QLatin1Char('/') + segment;
    const PathRules& rules = PathRules::native();
    if (!rules.isInside(finalPath, folder) || !rules.equals(rules.parent(finalPath), folder))
        throw DownloadStateError(QStringLiteral("Nom de fichier refuse pour le cache"));
    return CachePaths { finalPath, finalPath + kPartialSuffix };
}

} // namespace korvane

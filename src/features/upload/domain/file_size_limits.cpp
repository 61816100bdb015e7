/*
 * Reads per-category size caps from JSON and picks the one that applies to a file name. Parsing
 * stops at the first malformed value, so no partly filled set of limits is returned. The lookup
 * uses the name alone, never the content, and falls back to the "other" cap.
 */
#include "features/upload/domain/file_size_limits.h"

#include "core/common/json_reader.h"

#include <QJsonValue>
#include <initializer_list>

namespace korvane {

namespace {

qint64 limitFromJson(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    // Absent and null both become 0, the value that stands for no limit, so an omitted key does
    // not block uploads.
    if (value.isUndefined() || value.isNull())
        return 0;
    const std::optional<qint64> bytes = json::truncatedInt64(value);
    if (!bytes)
        throw json::JsonFormatError(QStringLiteral("champ '%1' : nombre attendu").arg(key));
    return *bytes;
}

// The comparison is case-sensitive, so it relies on lowerExtensionOf having lowered the text.
bool extensionIn(const QString& extension, std::initializer_list<const char*> extensions)
{
    for (const char* candidate : extensions) {
        if (extension == QLatin1String(candidate))
            return true;
    }
    return false;
}

// "Photo.JPG" gives "jpg", "backup.tar.gz" gives "gz" and ".profile" gives "profile"; "name" and
// "name." both give an empty text.
QString lowerExtensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return fileName.mid(dot + 1).toLower();
}

} // namespace

FileSizeLimits FileSizeLimits::fromJson(const QJsonObject& json)
{
    FileSizeLimits limits;
    limits.imageMaxBytes = limitFromJson(json, u"imageMaxBytes");
    limits.pdfMaxBytes = limitFromJson(json, u"pdfMaxBytes");
    limits.officeMaxBytes = limitFromJson(json, u"officeMaxBytes");
    limits.audioMaxBytes = limitFromJson(json, u"audioMaxBytes");
    limits.videoMaxBytes = limitFromJson(json, u"videoMaxBytes");
    limits.archiveMaxBytes = limitFromJson(json, u"archiveMaxBytes");
    limits.otherMaxBytes = limitFromJson(json, u"otherMaxBytes");
    return limits;
}

qint64 FileSizeLimits::maxBytesFor(const QString& fileName) const
{
    const QString extension = lowerExtensionOf(fileName);
    if (extension.isEmpty())
        return otherMaxBytes;
    // No extension stands in two of these lists, so the order of the tests does not affect the
    // result; a new entry should keep it that way.
    if (extensionIn(extension,
            { "jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "tif", "heic", "heif", "svg", "avif", "ico" }))
        return imageMaxBytes;
    if (extension == QLatin1String("pdf"))
        return pdfMaxBytes;
    if (extensionIn(extension, { "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf" }))
        return officeMaxBytes;
    if (extensionIn(extension, { "mp3", "wav", "flac", "aac", "ogg", "oga", "m4a", "wma", "opus" }))
        return audioMaxBytes;
    if (extensionIn(extension, { "mp4", "mkv", "mov", "avi", "webm", "wmv", "flv", "m4v", "mpeg", "mpg", "3gp" }))
        return videoMaxBytes;
    if (extensionIn(extension, { "zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "xz" }))
        return archiveMaxBytes;
    // Unlisted extensions, such as "txt", end here.
    return otherMaxBytes;
}

} // namespace korvane

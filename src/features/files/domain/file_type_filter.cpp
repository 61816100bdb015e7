#include "features/files/domain/file_type_filter.h"

#include "shared_models/drive_item.h"

#include <QStringList>

namespace korvane {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

bool isOneOf(const QString& text, std::initializer_list<const char*> values)
{
    for (const char* value : values) {
        if (text == QLatin1String(value))
            return true;
    }
    return false;
}

bool mimeMatches(FileTypeFilter filter, const QString& mime)
{
    switch (filter) {
    case FileTypeFilter::documents:
        return mime == QLatin1String("application/pdf")
            || containsAny(mime, { "word", "document", "sheet", "excel", "presentation", "powerpoint" })
            || mime.startsWith(QLatin1String("text/"));
    case FileTypeFilter::photos:
        return mime.startsWith(QLatin1String("image/"));
    case FileTypeFilter::videos:
        return mime.startsWith(QLatin1String("video/"));
    case FileTypeFilter::archives:
        return containsAny(mime, { "zip", "x-tar", "compressed" });
    case FileTypeFilter::audio:
        return mime.startsWith(QLatin1String("audio/"));
    }
    return false;
}

bool extensionMatches(FileTypeFilter filter, const QString& extension)
{
    switch (filter) {
    case FileTypeFilter::documents:
        return isOneOf(extension,
            { "pdf", "doc", "docx", "odt", "rtf", "txt", "md", "xls", "xlsx", "ods", "csv", "ppt", "pptx", "odp",
                "pages" });
    case FileTypeFilter::photos:
        return isOneOf(extension, { "jpg", "jpeg", "png", "gif", "webp", "heic", "svg", "bmp", "tiff" });
    case FileTypeFilter::videos:
        return isOneOf(extension, { "mp4", "mov", "avi", "mkv", "webm", "m4v", "flv" });
    case FileTypeFilter::archives:
        return isOneOf(extension, { "zip", "rar", "7z", "tar", "gz", "bz2", "xz" });
    case FileTypeFilter::audio:
        return isOneOf(extension, { "mp3", "wav", "flac", "aac", "ogg", "m4a", "wma" });
    }
    return false;
}

} // namespace

bool fileTypeFilterMatches(FileTypeFilter filter, const DriveItem& item)
{
    if (item.isFolder())
        return false;
    if (mimeMatches(filter, item.mimeType.value_or(QString()).toLower()))
        return true;
    const QString name = item.name.toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return extensionMatches(filter, extension);
}

} // namespace korvane

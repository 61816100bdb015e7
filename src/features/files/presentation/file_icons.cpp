/*
 * Maps an item to a glyph and an accent colour through ordered tests in which the first match
 * wins. The glyph depends on the MIME type alone, while the colour also looks at the name's
 * extension, so the two can disagree for one item. Both functions lower-case what they compare,
 * because the helpers are case-sensitive.
 */
#include "features/files/presentation/file_icons.h"

#include "design_system/color/color_scheme.h"
#include "shared_models/drive_item.h"

namespace korvane {

namespace {

// Matches parts anywhere in the text, so one short word covers a family of long MIME types.
bool containsAnyOf(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

// Compares whole values, so "doc" does not match "docx" and each extension has to be listed.
bool isAnyOf(const QString& text, std::initializer_list<const char*> values)
{
    for (const char* value : values) {
        if (text == QLatin1String(value))
            return true;
    }
    return false;
}

// The lower-cased text after the last dot; empty without a dot or after a final dot.
QString nameExtension(const QString& name)
{
    // Only the last dot counts: "backup.tar.gz" gives "gz", and ".pdf" gives "pdf".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

} // namespace

AppIconGlyph fileIconFor(const DriveItem& item)
{
    if (item.isFolder())
        return AppIconGlyph::Folder;
    // A missing MIME type becomes an empty string, which matches none of the tests and ends at the
    // plain file icon.
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return AppIconGlyph::Image;
    if (mime.startsWith(QLatin1String("video/")))
        return AppIconGlyph::Video;
    if (mime.startsWith(QLatin1String("audio/")))
        return AppIconGlyph::Audio;
    if (mime == QLatin1String("application/pdf"))
        return AppIconGlyph::Pdf;
    // Must stay ahead of the "document" test: Office Open XML types for sheets and slides contain
    // "officedocument" and would otherwise get the document icon.
    if (containsAnyOf(mime, { "sheet", "excel" }))
        return AppIconGlyph::Spreadsheet;
    if (containsAnyOf(mime, { "presentation", "powerpoint" }))
        return AppIconGlyph::Presentation;
    if (containsAnyOf(mime, { "word", "document" }))
        return AppIconGlyph::Document;
    if (mime.startsWith(QLatin1String("text/")))
        return AppIconGlyph::Text;
    return AppIconGlyph::File;
}

QColor fileTypeColor(const DriveItem& item, const ColorScheme& scheme)
{
    if (item.isFolder())
        return folderColor(scheme);
    const QString mime = item.mimeType.value_or(QString()).toLower();
    const QString extension = nameExtension(item.name);
    // Either sign is enough: "a.pdf" with a generic MIME type gets this colour although its icon
    // is the plain file.
    if (mime == QLatin1String("application/pdf") || extension == QLatin1String("pdf"))
        return QColor::fromRgba(0xFFE0413A);
    // CSV is coloured as a spreadsheet, while fileIconFor gives "text/csv" the text icon.
    if (containsAnyOf(mime, { "sheet", "excel" }) || mime == QLatin1String("text/csv")
        || isAnyOf(extension, { "xls", "xlsx", "ods", "csv" }))
        return QColor::fromRgba(0xFF1E8E5A);
    if (containsAnyOf(mime, { "presentation", "powerpoint" }) || isAnyOf(extension, { "ppt", "pptx", "odp" }))
        return QColor::fromRgba(0xFFD0612C);
    if (containsAnyOf(mime, { "word", "document" }) || isAnyOf(extension, { "doc", "docx", "odt", "rtf" }))
        return QColor::fromRgba(0xFF2B7CD3);
    if (mime.startsWith(QLatin1String("video/")))
        return QColor::fromRgba(0xFF7E57C2);
    if (mime.startsWith(QLatin1String("audio/")))
        return QColor::fromRgba(0xFF00897B);
    if (mime.startsWith(QLatin1String("image/")))
        return QColor::fromRgba(0xFF3F8AE0);
    // Archives are recognised by extension only, after the MIME tests have failed.
    if (isAnyOf(extension, { "zip", "rar", "7z", "tar", "gz", "bz2" }))
        return QColor::fromRgba(0xFFB28704);
    return scheme.onSurfaceVariant;
}

QColor folderColor(const ColorScheme& scheme)
{
    return scheme.primary;
}

} // namespace korvane

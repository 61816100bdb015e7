/*
 * Maps a drive item to an icon and a colour by testing its folder flag first, then its MIME type
 * against an ordered chain of prefixes and substrings where the first match wins.
 */
#include "features/drives/presentation/item_type_icon.h"

#include "design_system/color/color_scheme.h"
#include "shared_models/drive_item.h"

namespace korvane {

AppIconGlyph ItemTypeIcon::glyphFor(const DriveItem& item)
{
    if (item.isFolder())
        return AppIconGlyph::Folder;
    // A missing MIME type becomes an empty string, which matches no test and ends as File.
    // Lower-casing is needed because the comparisons are case-sensitive.
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.startsWith(u"image/"))
        return AppIconGlyph::Image;
    if (mime.startsWith(u"video/"))
        return AppIconGlyph::Video;
    if (mime.startsWith(u"audio/"))
        return AppIconGlyph::Audio;
    if (mime.contains(u"pdf"))
        return AppIconGlyph::Pdf;
    // Office types all contain "document", so the narrower kinds are tried first.
    if (mime.contains(u"sheet") || mime.contains(u"excel"))
        return AppIconGlyph::Spreadsheet;
    if (mime.contains(u"presentation") || mime.contains(u"powerpoint"))
        return AppIconGlyph::Presentation;
    // "application/msword" matches on "word". A spreadsheetml.sheet type also contains "document"
    // but has already returned at the sheet test.
    if (mime.contains(u"word") || mime.contains(u"document"))
        return AppIconGlyph::Document;
    if (mime.startsWith(u"text/"))
        return AppIconGlyph::Text;
    return AppIconGlyph::File;
}

QColor ItemTypeIcon::colorFor(const DriveItem& item, const ColorScheme& scheme)
{
    return item.isFolder() ? scheme.primary : scheme.onSurfaceVariant;
}

} // namespace korvane

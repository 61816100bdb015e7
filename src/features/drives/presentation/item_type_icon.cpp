#include "features/drives/presentation/item_type_icon.h"

#include "design_system/color/color_scheme.h"
#include "shared_models/drive_item.h"

namespace korvane {

DriveGlyph ItemTypeIcon::glyphFor(const DriveItem& item)
{
    if (item.isFolder())
        return DriveGlyph::Folder;
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.startsWith(u"image/"))
        return DriveGlyph::Image;
    if (mime.startsWith(u"video/"))
        return DriveGlyph::Video;
    if (mime.startsWith(u"audio/"))
        return DriveGlyph::Audio;
    if (mime.contains(u"pdf"))
        return DriveGlyph::Pdf;
    // Office types all contain "document", so the narrower kinds are tried first.
    if (mime.contains(u"sheet") || mime.contains(u"excel"))
        return DriveGlyph::Spreadsheet;
    if (mime.contains(u"presentation") || mime.contains(u"powerpoint"))
        return DriveGlyph::Presentation;
    if (mime.contains(u"word") || mime.contains(u"document"))
        return DriveGlyph::Document;
    if (mime.startsWith(u"text/"))
        return DriveGlyph::Text;
    return DriveGlyph::File;
}

QColor ItemTypeIcon::colorFor(const DriveItem& item, const ColorScheme& scheme)
{
    return item.isFolder() ? scheme.primary : scheme.onSurfaceVariant;
}

} // namespace korvane

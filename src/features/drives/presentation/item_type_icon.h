#pragma once

#include "features/drives/presentation/drive_glyph.h"

namespace korvane {

struct ColorScheme;
struct DriveItem;

// Which icon stands for an item: a folder, else the kind of file its MIME type names.
class ItemTypeIcon {
public:
    static DriveGlyph glyphFor(const DriveItem& item);
    // Folders stand out in the primary colour; files keep the quieter one.
    static QColor colorFor(const DriveItem& item, const ColorScheme& scheme);
};

} // namespace korvane

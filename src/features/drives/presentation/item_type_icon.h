#pragma once

#include "design_system/support/app_icon.h"

namespace korvane {

struct ColorScheme;
struct DriveItem;

// Which icon stands for an item: a folder, else the kind of file its MIME type names.
class ItemTypeIcon {
public:
    static AppIconGlyph glyphFor(const DriveItem& item);
    // Folders stand out in the primary colour; files keep the quieter one.
    static QColor colorFor(const DriveItem& item, const ColorScheme& scheme);
};

} // namespace korvane

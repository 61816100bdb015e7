#pragma once

#include "design_system/support/app_icon.h"

#include <QColor>

namespace korvane {

struct ColorScheme;
struct DriveItem;

// The type icon of an item, by its MIME type only: a folder, else image, video, audio,
// PDF, spreadsheet, presentation, document, text or a plain file.
AppIconGlyph fileIconFor(const DriveItem& item);
// The accent colour of an item: primary for a folder, else by MIME type and extension
// (PDF, spreadsheet, presentation, document, video, audio, image, archive), else the
// quiet on-surface-variant.
QColor fileTypeColor(const DriveItem& item, const ColorScheme& scheme);
QColor folderColor(const ColorScheme& scheme);

} // namespace korvane

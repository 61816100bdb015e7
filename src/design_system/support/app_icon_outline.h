#pragma once

#include "design_system/support/app_icon.h"

#include <QImage>
#include <QString>

namespace korvane {

// A glyph's outline before it is tinted: white strokes on transparent pixels, a square
// of `side` pixels. The glyphs the sign-in page and the splash show at the first frame
// are stored as these pixels (assets/pixels/icons/, made by scripts/brand-pixels/make),
// so that frame draws no SVG; a test holds them equal to the rendering.
namespace app_icon_outline {

// Rendered from the glyph's SVG.
QImage rendered(AppIconGlyph glyph, int side);
// The stored pixels, or a null image when that glyph and side are not stored.
QImage stored(AppIconGlyph glyph, int side);
QString resourcePath(AppIconGlyph glyph, int side);

} // namespace app_icon_outline

} // namespace korvane

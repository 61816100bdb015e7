#pragma once

#include <QColor>
#include <QPixmap>

namespace korvane {

// The few glyphs the security views draw, tinted at paint time.
enum class SecurityGlyph { lock, fingerprint, warning, close };

QPixmap securityIcon(SecurityGlyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);

} // namespace korvane

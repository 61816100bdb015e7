#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

namespace korvane {

// Line icons of the drive screens that the design system's set does not have: the
// workspaces mark, the card menu, and one icon per kind of item.
enum class DriveGlyph {
    Workspaces,
    MoreVertical,
    OpenInNew,
    ArrowBack,
    Folder,
    File,
    Image,
    Video,
    Audio,
    Pdf,
    Spreadsheet,
    Presentation,
    Document,
    Text,
};

class DriveGlyphArt {
public:
    static QPixmap pixmap(DriveGlyph glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // Draws the glyph centred in a square of the rectangle.
    static void paint(QPainter& painter, DriveGlyph glyph, const QRectF& rect, const QColor& color);
};

} // namespace korvane

#pragma once

#include <QColor>
#include <QRectF>

class QImage;
class QPainter;

namespace korvane {

struct ColorScheme;
struct DriveItem;
struct ThumbnailState;

// Paints the preview square of an item from what its loader found: a spinner while
// loading, a text excerpt, an SVG drawing, a picture (in a white page frame for a
// document), else the type icon on a tinted background with the extension label.
class FileThumbnailPainter {
public:
    struct Input {
        const DriveItem* item = nullptr;
        QRectF rect;
        qreal radius = 6;
        bool labelAllowed = true;
        // Invalid: the fallback icon takes its default colour.
        QColor iconColor;
        // Null when nothing was loaded (folders, items without a loader).
        const ThumbnailState* state = nullptr;
        // The decoded picture, when there is one yet.
        const QImage* image = nullptr;
    };

    // Sizes of the drawing, for a side: font size and the most lines of an excerpt, and
    // whether the extension label shows.
    static qreal side(const QRectF& rect) { return qMin(rect.width(), rect.height()); }
    static bool showsLabel(qreal side, bool allowed, const QString& label);
    static qreal snippetFontSize(qreal side);
    static int snippetMaxLines(qreal side);

    static void paint(QPainter& painter, const Input& input, const ColorScheme& scheme);
    static void paintIconFallback(QPainter& painter, const Input& input, const ColorScheme& scheme);
};

} // namespace korvane

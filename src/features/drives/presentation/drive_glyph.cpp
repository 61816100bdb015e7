/*
 * Renders small icons from SVG fragments held in the code and keeps the results in Qt's
 * application-wide pixmap cache. driveGlyphBody supplies the shapes, pixmap wraps them in a common
 * SVG frame, draws them in white and tints them, and paint fits the result into a rectangle of the
 * target. Because the colour is applied only after drawing, one set of outlines serves every
 * colour.
 */
#include "features/drives/presentation/drive_glyph.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace korvane {

namespace {

// Outlines on a 24-unit grid, in the stroke style of the design system's icons.
QString driveGlyphBody(DriveGlyph glyph)
{
    // The page outline with its folded corner, shared by the file, PDF, document and text glyphs;
    // the last three append their own lines to it.
    static const QString kSheet = QStringLiteral(
        R"(<path d="M13.5 3.5H7.2C6 3.5 5 4.5 5 5.7v12.6c0 1.2 1 2.2 2.2 2.2h9.6c1.2 0 2.2-1 2.2-2.2V9z"/><path d="M13.5 3.5V9H19"/>)");
    switch (glyph) {
    case DriveGlyph::Workspaces:
        return QStringLiteral(
            R"(<circle cx="12" cy="7.2" r="3.4"/><circle cx="6.8" cy="16.4" r="3.4"/><circle cx="17.2" cy="16.4" r="3.4"/>)");
    // The frame sets no fill and a white stroke. These dots reverse both, so the stroke does not
    // widen them past their radius.
    case DriveGlyph::MoreVertical:
        return QStringLiteral(
            R"(<circle cx="12" cy="5.5" r="1.5" fill="#fff" stroke="none"/><circle cx="12" cy="12" r="1.5" fill="#fff" stroke="none"/><circle cx="12" cy="18.5" r="1.5" fill="#fff" stroke="none"/>)");
    case DriveGlyph::OpenInNew:
        return QStringLiteral(
            R"(<path d="M19 13.5v4.3c0 1.2-1 2.2-2.2 2.2H6.2C5 20 4 19 4 17.8V7.2C4 6 5 5 6.2 5h4.3"/><path d="M14 4h6v6M20 4l-8.5 8.5"/>)");
    case DriveGlyph::ArrowBack:
        return QStringLiteral(R"(<path d="M19.5 12h-15M10.5 6l-6 6 6 6"/>)");
    case DriveGlyph::Folder:
        return QStringLiteral(
            R"(<path d="M3 7.2C3 6 4 5 5.2 5h4.1l2 2.2h7.5C20 7.2 21 8.2 21 9.4v7.4c0 1.2-1 2.2-2.2 2.2H5.2C4 19 3 18 3 16.8z"/>)");
    case DriveGlyph::File:
        return kSheet;
    case DriveGlyph::Image:
        return QStringLiteral(
            R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2.2"/><circle cx="9" cy="9.5" r="1.6"/><path d="M4 17.5l5-4.5 3.5 3 3-2.5 4.5 4"/>)");
    case DriveGlyph::Video:
        return QStringLiteral(
            R"(<rect x="3.5" y="5" width="17" height="14" rx="2.2"/><path d="M10 9v6l5-3z" fill="#fff"/>)");
    case DriveGlyph::Audio:
        return QStringLiteral(
            R"(<path d="M9.5 17.5V5.5l10-2v12"/><circle cx="7" cy="17.5" r="2.5"/><circle cx="17" cy="15.5" r="2.5"/>)");
    case DriveGlyph::Pdf:
        return kSheet + QStringLiteral(R"(<path d="M8.5 13h7M8.5 16.5h4.5"/>)");
    case DriveGlyph::Spreadsheet:
        return QStringLiteral(
            R"(<rect x="4" y="4" width="16" height="16" rx="2.2"/><path d="M4 9.5h16M4 14.8h16M10 9.5V20"/>)");
    case DriveGlyph::Presentation:
        return QStringLiteral(
            R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M12 16v4M8.5 20h7M7.5 12.5l3-3 2.5 2 3.5-3.5"/>)");
    case DriveGlyph::Document:
        return kSheet + QStringLiteral(R"(<path d="M8.5 12.5h7M8.5 15.5h7M8.5 18h4.5"/>)");
    case DriveGlyph::Text:
        return kSheet + QStringLiteral(R"(<path d="M8.5 13.5h7M8.5 16.5h5"/>)");
    }
    // Reached by a value without a case above. The frame then holds no shapes and the pixmap comes
    // out fully transparent.
    return {};
}

} // namespace

// Must run on the GUI thread, as QPixmapCache requires.
QPixmap DriveGlyphArt::pixmap(DriveGlyph glyph, int size, const QColor& color, qreal devicePixelRatio)
{
    // The key names each input that changes the pixels; leaving one out would return a pixmap made
    // for another size or colour. The colour is written as hex with its alpha first, so opaque red
    // is ffff0000.
    const QString key = QStringLiteral("korvane-drive-glyph:%1:%2:%3:%4")
                            .arg(static_cast<int>(glyph))
                            .arg(size)
                            .arg(color.rgba(), 8, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Size 18 at a ratio of 1.5 gives 27 real pixels; setting the ratio on the result below makes
    // it measure 18 again.
    const int side = qRound(size * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels, which would show around the strokes.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter painter(&image);
        QSvgRenderer renderer(QStringLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">%1</svg>)")
                                  .arg(driveGlyphBody(glyph))
                                  .toUtf8());
        renderer.render(&painter, QRectF(0, 0, side, side));
        // Drawn in white; tinted to the colour, alpha included.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn replaces the white with the colour and multiplies the two alphas: an edge pixel
        // half covered by a stroke, filled with a half-transparent colour, ends at a quarter.
        // Untouched pixels stay transparent.
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    // If the cache refuses the pixmap, the caller still gets it and the next call draws it again.
    QPixmapCache::insert(key, result);
    return result;
}

void DriveGlyphArt::paint(QPainter& painter, DriveGlyph glyph, const QRectF& rect, const QColor& color)
{
    // Uses the target's pixel ratio so the icon stays sharp on a scaled screen; a painter without
    // a device counts as 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Glyphs are square, so the shorter side decides: a rectangle 20 wide and 16 high gives size
    // 16, drawn 2 in from its left edge.
    const int size = qRound(qMin(rect.width(), rect.height()));
    painter.drawPixmap(
        QPointF(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0), pixmap(glyph, size, color, dpr));
}

} // namespace korvane

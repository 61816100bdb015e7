/*
 * Substitutes the colour into the SVG text before parsing, then renders it at device resolution.
 */
#include "design_system/support/tinted_svg.h"

#include <QPainter>
#include <QSvgRenderer>

namespace korvane {

QPixmap tintedSvgPixmap(QByteArray svg, const QColor& color, int size, qreal devicePixelRatio)
{
    // HexRgb leaves out the alpha, so a translucent colour draws opaque.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    const int side = qRound(size * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // Size 24 at ratio 1.5 was painted as 36 pixels; this makes it measure 24 again.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace korvane

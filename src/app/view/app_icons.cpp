/*
 * Paints icons as vector shapes on a transparent square pixmap. Both builders draw in a grid of 24
 * by 24 units that the painter scales to the requested size, so coordinates and pen widths keep
 * their proportions.
 */
#include "app/view/app_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

QPixmap blankPixmap(int size, qreal devicePixelRatio)
{
    // The storage is in device pixels while painting stays in logical ones: size 28 at ratio 2
    // allocates 56 by 56 pixels, still addressed as 28 by 28.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPen outlinePen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

} // namespace

QPixmap buildIconPixmap(int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = blankPixmap(size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);

    // A wrench lying on the diagonal: a round head with an open jaw, and a handle.
    QPainterPath head;
    head.addEllipse(QPointF(15.5, 8.5), 5.5, 5.5);
    QPainterPath jaw;
    // Drawn upright around the origin and 7 units long, more than the head's radius of 5.5, so the
    // cut goes through the rim and leaves the jaw open.
    jaw.addRect(QRectF(-1.6, -7.0, 3.2, 7.0));
    QTransform toHead;
    toHead.translate(15.5, 8.5);
    // The call added last applies first: the shape turns about its origin, then moves to the
    // head's centre.
    toHead.rotate(45);
    head = head.subtracted(toHead.map(jaw));
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-1.8, 0, 3.6, 13.5), 1.8, 1.8);
    QTransform toHandle;
    toHandle.translate(15.5, 8.5);
    toHandle.rotate(45);
    const QPainterPath wrench = head.united(toHandle.map(handle)).simplified();

    p.setPen(outlinePen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wrench);
    return pixmap;
}

QPixmap errorIconPixmap(int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = blankPixmap(size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);

    p.setPen(outlinePen(color, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 16.5), 1.2, 1.2);
    return pixmap;
}

} // namespace korvane

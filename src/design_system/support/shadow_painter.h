#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace korvane {

// Soft drop shadows of rounded shapes, blurred once and cached by size and colour.
class ShadowPainter {
public:
    static void paint(
        QPainter& painter, const QRectF& shape, qreal radius, qreal blur, QPointF offset, const QColor& color);
    // Two layers (key and ambient) that grow with the elevation, as material surfaces do.
    static void paintElevation(QPainter& painter, const QRectF& shape, qreal radius, qreal elevation,
        const QColor& shadowColor, qreal strength = 1.0);
    // How far an elevation's shadow reaches beyond the shape.
    static qreal elevationReach(qreal elevation);
};

} // namespace korvane

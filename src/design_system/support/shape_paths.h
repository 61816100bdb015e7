#pragma once

#include <QPainterPath>
#include <QRectF>

namespace korvane {

class ShapePaths {
public:
    // Rounded rectangle whose corners ease into the sides (a superellipse corner),
    // softer than circular arcs of the same radius.
    static QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
};

} // namespace korvane

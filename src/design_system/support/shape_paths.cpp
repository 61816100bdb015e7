#include "design_system/support/shape_paths.h"

#include <QtMath>
#include <algorithm>

namespace korvane {

QPainterPath ShapePaths::continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (radius <= 0.0) {
        path.addRect(rect);
        return path;
    }
    // The corner curve spans a little more than the radius, as superellipse corners do.
    const qreal extent = std::min({ radius * 1.28, rect.width() / 2.0, rect.height() / 2.0 });
    constexpr qreal kExponent = 4.0;
    constexpr int kSteps = 14;
    // Offsets of one corner, from the vertical side to the horizontal side.
    QList<QPointF> corner;
    for (int i = 0; i <= kSteps; ++i) {
        const qreal t = (M_PI / 2.0) * i / kSteps;
        const qreal cx = std::pow(std::abs(std::cos(t)), 2.0 / kExponent);
        const qreal cy = std::pow(std::abs(std::sin(t)), 2.0 / kExponent);
        corner.append(QPointF(extent * (1.0 - cx), extent * (1.0 - cy)));
    }
    const qreal l = rect.left();
    const qreal r = rect.right();
    const qreal t = rect.top();
    const qreal b = rect.bottom();
    path.moveTo(l, b - extent);
    for (const QPointF& p : corner) // top-left: from the left side to the top side
        path.lineTo(l + p.x(), t + p.y());
    for (auto it = corner.crbegin(); it != corner.crend(); ++it) // top-right
        path.lineTo(r - it->x(), t + it->y());
    for (const QPointF& p : corner) // bottom-right
        path.lineTo(r - p.x(), b - p.y());
    for (auto it = corner.crbegin(); it != corner.crend(); ++it) // bottom-left
        path.lineTo(l + it->x(), b - it->y());
    path.closeSubpath();
    return path;
}

} // namespace korvane

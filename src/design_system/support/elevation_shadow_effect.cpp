/*
 * Setters store the shadow's parameters and schedule a repaint; Qt then calls draw(), which hands
 * them to ShadowPainter before drawing the source on top. Elevation also sizes the bounds that the
 * shadow is painted within.
 */
#include "design_system/support/elevation_shadow_effect.h"

#include "design_system/support/shadow_painter.h"

#include <QPainter>

namespace korvane {

ElevationShadowEffect::ElevationShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void ElevationShadowEffect::setElevation(qreal elevation)
{
    if (qFuzzyCompare(m_elevation, elevation))
        return;
    m_elevation = elevation;
    // Only elevation feeds boundingRectFor(), so the other setters just repaint.
    updateBoundingRect();
    update();
}

void ElevationShadowEffect::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ElevationShadowEffect::setShadowColor(const QColor& color)
{
    m_color = color;
    update();
}

void ElevationShadowEffect::setStrength(qreal strength)
{
    m_strength = strength;
    update();
}

void ElevationShadowEffect::setShapeScale(qreal scale)
{
    m_scale = scale;
    update();
}

QRectF ElevationShadowEffect::boundingRectFor(const QRectF& sourceRect) const
{
    // Reach is computed for an elevation of at least 4, so elevation 2 gets the reach of 4, plus 2
    // more at the bottom.
    const qreal reach = ShadowPainter::elevationReach(std::max<qreal>(m_elevation, 4));
    return sourceRect.adjusted(-reach, -reach, reach, reach + m_elevation);
}

void ElevationShadowEffect::draw(QPainter* painter)
{
    if (m_elevation > 0) {
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        QRectF shape = source;
        if (m_scale != 1.0) {
            // Scales about the centre: 200x100 at 0.9 becomes 180x90, inset 10 and 5 per side.
            const QSizeF scaled = source.size() * m_scale;
            shape = QRectF(source.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        ShadowPainter::paintElevation(*painter, shape, m_radius, m_elevation, m_color, m_strength);
        // Keeps the render hint from carrying over into drawSource().
        painter->restore();
    }
    drawSource(painter);
}

} // namespace korvane

#include "moc_elevation_shadow_effect.cpp"

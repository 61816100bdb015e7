#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace korvane {

// Draws a soft shadow of a rounded shape under its widget, outside the widget's own
// rectangle, then the widget itself unchanged (no off-screen copy of its contents).
class ElevationShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ElevationShadowEffect(QObject* parent = nullptr);

    void setElevation(qreal elevation);
    qreal elevation() const { return m_elevation; }
    void setRadius(qreal radius);
    void setShadowColor(const QColor& color);
    void setStrength(qreal strength);
    // Inset of the painted shape inside the widget (for a shape smaller than the widget).
    void setShapeScale(qreal scale);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_elevation = 0;
    qreal m_radius = 12;
    qreal m_strength = 1.0;
    qreal m_scale = 1.0;
    QColor m_color = Qt::black;
};

} // namespace korvane

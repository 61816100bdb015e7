/*
 * Draws a three-quarter arc that turns once per second for as long as the widget exists. The
 * looping animation writes the angle and asks for a repaint, and painting only reads it.
 */
#include "features/auth/presentation/progress_ring.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

ProgressRing::ProgressRing(int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent), m_stroke(stroke), m_spin(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    m_spin->start();
}

void ProgressRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Looked up at each paint, so without a colour of its own the ring follows the theme.
    const QColor color = m_color.isValid() ? m_color : AppTheme::of(this).colors().primary;
    QPen pen(color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = m_stroke / 2 + 0.5;
    // Qt counts in sixteenths of a degree, counter-clockwise; the minus sign makes the ring turn
    // clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), int(-m_angle * 16), 270 * 16);
}

} // namespace korvane

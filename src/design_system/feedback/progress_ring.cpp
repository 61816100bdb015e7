/*
 * Draws a turning arc whose angle comes from an endless animation. Each animation step stores the
 * angle and asks for a repaint, and paintEvent() derives the rest from the stored settings.
 * Showing the widget starts the animation and hiding it stops it.
 */
#include "design_system/feedback/progress_ring.h"

#include "design_system/theme/app_theme.h"

#include <QAbstractAnimation>
#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

// A diameter of 48 gives a stroke of 4.8, while 24 would give 2.4 and is raised to 3.
ProgressRing::ProgressRing(int diameter, QWidget* parent)
    : ProgressRing(diameter, qMax<qreal>(3.0, diameter / 10.0), parent)
{
}

ProgressRing::ProgressRing(int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent)
    , m_stroke(stroke)
    , m_spin(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1100);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Painted negated, so the arc turns clockwise: 0 starts it at three o'clock, and 90
        // becomes -1440 sixteenths, at six o'clock.
        m_angle = value.toReal();
        update();
    });
}

void ProgressRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressRing::setArcSpan(int degrees)
{
    m_arcSpan = degrees;
    update();
}

void ProgressRing::setTrackVisible(bool visible)
{
    m_trackVisible = visible;
    update();
}

bool ProgressRing::isSpinning() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

// Turns only while visible, so hidden pages cost nothing.
void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the path moves in by half the stroke to keep the ring inside
    // the widget. Diameter 40 with stroke 4 gives a path from 2 to 38.
    const QRectF ring = QRectF(rect()).adjusted(m_stroke / 2, m_stroke / 2, -m_stroke / 2, -m_stroke / 2);
    const QColor color = m_color.isValid() ? m_color : AppTheme::of(this).colors().primary;
    if (m_trackVisible) {
        painter.setPen(QPen(withAlpha(color, 0.18), m_stroke));
        painter.drawEllipse(ring);
    }
    painter.setPen(QPen(color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, qRound(-m_angle * 16), m_arcSpan * 16);
}

} // namespace korvane

#include "moc_progress_ring.cpp"

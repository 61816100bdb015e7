/*
 * Shows a turning arc over a faint full ring. A looping animation moves the angle from 0 to 360
 * degrees and requests a repaint at each step, while the show and hide events start and stop it.
 */
#include "features/drives/presentation/progress_spinner.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1100);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

// Spins only while visible, so hidden pages cost nothing.
void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width but at least 3: 3.6 for a diameter of 36, 3 for 20.
    // Insetting the ring by half of it keeps the stroke inside the widget.
    const qreal stroke = qMax<qreal>(3.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QColor color = AppTheme::of(this).colors().primary;
    painter.setPen(QPen(withAlpha(color, 0.18), stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, qRound(-m_angle * 16), 100 * 16);
}

} // namespace korvane

/*
 * Paints a rounded, outlined box in theme colours that are looked up again at each paint, with a
 * radius that can change at run time.
 */
#include "design_system/controls/outlined_box.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

OutlinedBox::OutlinedBox(QWidget* parent)
    : QFrame(parent)
{
    // QFrame's own frame stays off: it would take width from the contents, and paintEvent draws
    // the outline itself.
    setFrameShape(QFrame::NoFrame);
}

void OutlinedBox::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void OutlinedBox::paintEvent(QPaintEvent*)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(colors.surfaceContainerLow);
    // Half a pixel in, so the one-pixel outline falls on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace korvane

#include "moc_outlined_box.cpp"

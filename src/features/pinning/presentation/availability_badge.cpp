/*
 * Paints one of two icons in a fixed square, chosen by the flag given at construction. The theme's
 * colours are read at each paint, so a repaint is enough to follow a new theme. The tooltip
 * doubles as the accessible name, since the icon alone says nothing to a screen reader.
 */
#include "features/pinning/presentation/availability_badge.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

AvailabilityBadge::AvailabilityBadge(bool pinned, int size, QWidget* parent)
    : QWidget(parent)
    , m_pinned(pinned)
    , m_size(size)
{
    setFixedSize(size, size);
    setToolTip(pinned ? kPinnedTooltip : kOnlineTooltip);
    setAccessibleName(toolTip());
}

void AvailabilityBadge::paintEvent(QPaintEvent*)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AppIcon::paint(painter, m_pinned ? AppIconGlyph::OfflinePin : AppIconGlyph::Cloud, QRectF(rect()),
        m_pinned ? colors.primary : colors.onSurfaceVariant);
}

} // namespace korvane

#include "moc_availability_badge.cpp"

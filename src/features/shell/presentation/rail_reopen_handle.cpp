/*
 * Paints a full-height, clickable strip whose colours and arrow position are worked out from the
 * current theme and size at each paint; clicks are left to QAbstractButton's own signals.
 */
#include "features/shell/presentation/rail_reopen_handle.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"

#include <QPainter>

namespace korvane {

RailReopenHandle::RailReopenHandle(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Afficher le panneau"));
    // The button has no text, so a screen reader needs this name.
    setAccessibleName(QStringLiteral("Afficher le panneau"));
}

QSize RailReopenHandle::sizeHint() const
{
    // The height is only a preference: the Expanding policy lets a layout stretch it.
    return QSize(kWidth, 100);
}

void RailReopenHandle::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 1, height()), scheme.outlineVariant);
    painter.fillRect(QRect(1, 0, width() - 1, height()), DriveSurfaces::raised(scheme));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = DriveTextLevels::muted(scheme);
    // Two chevrons side by side read as a double arrow.
    const qreal top = (height() - 16) / 2.0;
    painter.save();
    painter.translate(1 + (width() - 1) / 2.0, top + 8);
    // Mirrored about the strip's centre, x = 12 at width 23, the right-pointing chevrons point
    // left; their boxes together span -11 to 11, exactly the 22 pixels beside the divider.
    painter.scale(-1, 1);
    AppIcon::paint(painter, AppIconGlyph::ChevronRight, QRectF(-11, -8, 16, 16), muted);
    AppIcon::paint(painter, AppIconGlyph::ChevronRight, QRectF(-5, -8, 16, 16), muted);
    painter.restore();
}

} // namespace korvane

#include "moc_rail_reopen_handle.cpp"

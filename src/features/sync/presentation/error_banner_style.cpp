/*
 * Gives error banners their colours in two steps: one function sets the icon and text, the other
 * fills the background from a paint event.
 */
#include "features/sync/presentation/error_banner_style.h"

#include "design_system/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace korvane {

void styleErrorBannerContent(QWidget& banner, QLabel& icon, QLabel& text, AppIconGlyph glyph, int iconSize)
{
    const ColorScheme scheme = AppTheme::of(&banner).colors();
    // Falls back to the plain error pair when the theme has no container colour; the background
    // makes the matching choice on its own.
    const QColor content = scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
    // The colour is baked into the pixmap, so a theme change needs another call.
    icon.setPixmap(AppIcon::pixmap(glyph, iconSize, content, banner.devicePixelRatioF()));
    QFont font = text.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    text.setFont(font);
    QPalette palette = text.palette();
    palette.setColor(QPalette::WindowText, content);
    text.setPalette(palette);
    banner.update();
}

void paintErrorBannerBackground(QWidget& banner)
{
    const ColorScheme scheme = AppTheme::of(&banner).colors();
    QPainter painter(&banner);
    painter.fillRect(banner.rect(), scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error);
}

} // namespace korvane

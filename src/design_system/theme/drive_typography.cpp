/*
 * Derives the application's named text styles by adjusting roles of a theme's type scale. The
 * with... calls return modified copies, so they can be chained and the theme itself stays
 * unchanged. The widget overloads look up the theme in force and forward to the theme overloads,
 * which keeps each recipe in one place.
 */
#include "design_system/theme/drive_typography.h"

#include "design_system/theme/app_theme.h"

namespace korvane {

TextStyle DriveTypography::sectionHeader(const AppTheme& theme)
{
    return theme.text().titleSmall.withWeight(700).withLetterSpacing(0.2);
}

TextStyle DriveTypography::emptyTitle(const AppTheme& theme)
{
    return theme.text().titleMedium.withWeight(600);
}

TextStyle DriveTypography::emptySubtitle(const AppTheme& theme)
{
    // The line height is a factor, not pixels: 1.4 on a 14 px font would mean 19.6 px.
    return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant).withLineHeight(1.4);
}

TextStyle DriveTypography::cardMeta(const AppTheme& theme)
{
    return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
}

TextStyle DriveTypography::authHero(const AppTheme& theme)
{
    return theme.text().headlineMedium.withWeight(800).withLetterSpacing(-0.5).withColor(theme.colors().onSurface);
}

TextStyle DriveTypography::authTagline(const AppTheme& theme)
{
    return theme.text().bodyLarge.withColor(theme.colors().onSurfaceVariant).withLineHeight(1.4);
}

// The temporary theme lives until the call returns, and the style comes back by value, so nothing
// refers to it afterwards. A null context gets the application's theme, or the default light one.
TextStyle DriveTypography::sectionHeader(const QWidget* context)
{
    return sectionHeader(AppTheme::of(context));
}
TextStyle DriveTypography::emptyTitle(const QWidget* context)
{
    return emptyTitle(AppTheme::of(context));
}
TextStyle DriveTypography::emptySubtitle(const QWidget* context)
{
    return emptySubtitle(AppTheme::of(context));
}
TextStyle DriveTypography::cardMeta(const QWidget* context)
{
    return cardMeta(AppTheme::of(context));
}
TextStyle DriveTypography::authHero(const QWidget* context)
{
    return authHero(AppTheme::of(context));
}
TextStyle DriveTypography::authTagline(const QWidget* context)
{
    return authTagline(AppTheme::of(context));
}

} // namespace korvane

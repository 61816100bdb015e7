/*
 * Builds a complete theme from a seed colour and finds the one that applies to a widget. The
 * factories generate a scheme and pass it to the private constructor, which derives the type scale
 * and window background from it. Themes are found through a dynamic property holding a shared
 * pointer, set on a widget or on the application, and palette and styleSheet translate the result
 * for Qt.
 */
#include "design_system/theme/app_theme.h"

#include "design_system/theme/theme_style_sheet.h"

#include <QApplication>
#include <QWidget>

namespace korvane {

const char* const AppTheme::kProperty = "korvaneTheme";

namespace {
// Runs before the constructor, so the type scale is built from the adjusted scheme. Other roles
// keep their generated values.
ColorScheme brandify(ColorScheme scheme, QRgb seed)
{
    scheme.primary = QColor::fromRgba(seed);
    scheme.onPrimary = QColor::fromRgba(0xFFFFFFFF);
    return scheme;
}
} // namespace

AppTheme::AppTheme(const ColorScheme& scheme)
    : m_colors(scheme)
    , m_text(TypeScale::desktop(scheme))
    , m_windowBackground(scheme.isDark() ? scheme.surface : QColor::fromRgba(0xFFF7F8FC))
{
}

AppTheme AppTheme::light(QRgb seed)
{
    return AppTheme(brandify(ColorScheme::tonalSpot(seed, Brightness::Light), seed));
}

AppTheme AppTheme::dark(QRgb seed)
{
    return AppTheme(ColorScheme::tonalSpot(seed, Brightness::Dark));
}

AppTheme AppTheme::of(const QWidget* context)
{
    // The walk includes the widget itself. An unset property converts to a null pointer, which
    // simply moves the search to the parent.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        const auto scoped = w->property(kProperty).value<std::shared_ptr<const AppTheme>>();
        if (scoped)
            return *scoped;
    }
    // There may be no application object yet, in which case the fallback answers.
    if (qApp) {
        const auto global = qApp->property(kProperty).value<std::shared_ptr<const AppTheme>>();
        if (global)
            return *global;
    }
    static const AppTheme fallback = light();
    return fallback;
}

QPalette AppTheme::palette() const
{
    const ColorScheme& c = m_colors;
    QPalette p;
    // Writes the active, inactive and disabled groups together, so the disabled colours further
    // down must be set after these calls or they would be overwritten.
    const auto set = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(QPalette::All, role, color); };
    set(QPalette::Window, m_windowBackground);
    set(QPalette::WindowText, c.onSurface);
    set(QPalette::Base, c.isDark() ? c.surfaceContainerLow : c.surfaceContainerLowest);
    set(QPalette::AlternateBase, c.surfaceContainerLow);
    set(QPalette::Text, c.onSurface);
    set(QPalette::Button, c.surfaceContainer);
    set(QPalette::ButtonText, c.onSurface);
    set(QPalette::BrightText, c.onError);
    set(QPalette::Highlight, c.primary);
    set(QPalette::HighlightedText, c.onPrimary);
    set(QPalette::ToolTipBase, c.inverseSurface);
    set(QPalette::ToolTipText, c.onInverseSurface);
    set(QPalette::PlaceholderText, c.onSurfaceVariant);
    set(QPalette::Link, c.primary);
    set(QPalette::LinkVisited, c.tertiary);
    set(QPalette::Light, c.surfaceContainerLowest);
    set(QPalette::Midlight, c.surfaceContainerHigh);
    set(QPalette::Mid, c.outlineVariant);
    set(QPalette::Dark, c.outline);
    set(QPalette::Shadow, c.shadow);
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(c.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 0.12));
    p.setColor(QPalette::Inactive, QPalette::Highlight, c.primary);
    return p;
}

QString AppTheme::styleSheet() const
{
    return ThemeStyleSheet::generate(*this);
}

} // namespace korvane

#pragma once

#include "design_system/color/color_scheme.h"
#include "design_system/theme/type_scale.h"

#include <QPalette>
#include <QRgb>
#include <memory>

class QWidget;

namespace korvane {

// The whole window's look for one brightness: colour scheme, type scale, window
// background, and what Qt needs to draw with it (a palette and one style sheet).
class AppTheme {
public:
    static constexpr QRgb kDefaultSeed = 0xFF0C60F7;

    // Light scheme from the seed, with the seed itself as primary and white on it.
    static AppTheme light(QRgb seed = kDefaultSeed);
    // Dark scheme from the seed; primary stays the generated one.
    static AppTheme dark(QRgb seed = kDefaultSeed);

    // The theme in force for a widget: the nearest ancestor's scoped theme, else the
    // application's, else the default light theme. A copy, so it stays valid.
    static AppTheme of(const QWidget* context);

    // On a temporary (`AppTheme::of(this).colors()`) the parts come back by value: a
    // reference would dangle once the full expression ends.
    const ColorScheme& colors() const& { return m_colors; }
    ColorScheme colors() && { return m_colors; }
    const TypeScale& text() const& { return m_text; }
    TypeScale text() && { return m_text; }
    Brightness brightness() const { return m_colors.brightness; }
    bool isDark() const { return m_colors.isDark(); }
    QColor windowBackground() const { return m_windowBackground; }

    QPalette palette() const;
    QString styleSheet() const;

    bool operator==(const AppTheme&) const = default;

    // Property under which a widget (scoped) or the application holds its theme.
    static const char* const kProperty;

private:
    explicit AppTheme(const ColorScheme& scheme);

    ColorScheme m_colors;
    TypeScale m_text;
    QColor m_windowBackground;
};

} // namespace korvane

Q_DECLARE_METATYPE(std::shared_ptr<const korvane::AppTheme>)

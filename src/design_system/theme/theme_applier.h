#pragma once

class QApplication;
class QWidget;

namespace korvane {

class AppTheme;

// Puts a theme in force: palette, the generated style sheet, the application font and
// the style, so every widget, including those written later, inherits the theme.
class ThemeApplier {
public:
    // Application-wide; also installs the plain-text policy and the style once.
    static void apply(QApplication& app, const AppTheme& theme);
    // Scoped to one widget and its children (previews, side-by-side galleries).
    static void applyTo(QWidget* root, const AppTheme& theme);
    // Application-wide, cross-fading the window from its old look over 200 ms.
    static void applyAnimated(QApplication& app, QWidget* window, const AppTheme& theme);
};

} // namespace korvane

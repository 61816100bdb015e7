#pragma once

#include <QString>

class QColor;

namespace korvane {

class AppTheme;

// The one application style sheet: the theme's shapes and colours for Qt's own widgets
// (scroll bars, menus, tooltips, fields, buttons, item views), so screens inherit them.
class ThemeStyleSheet {
public:
    static QString generate(const AppTheme& theme);
    static QString rgba(const QColor& color);
};

} // namespace korvane

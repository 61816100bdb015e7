#pragma once

#include "design_system/theme/text_style.h"

class QWidget;

namespace korvane {

class AppTheme;

// The application's named text styles, derived from the theme in force.
struct DriveTypography {
    static TextStyle sectionHeader(const AppTheme& theme);
    static TextStyle emptyTitle(const AppTheme& theme);
    static TextStyle emptySubtitle(const AppTheme& theme);
    static TextStyle cardMeta(const AppTheme& theme);
    static TextStyle authHero(const AppTheme& theme);
    static TextStyle authTagline(const AppTheme& theme);

    // The same, for the theme in force at a widget.
    static TextStyle sectionHeader(const QWidget* context);
    static TextStyle emptyTitle(const QWidget* context);
    static TextStyle emptySubtitle(const QWidget* context);
    static TextStyle cardMeta(const QWidget* context);
    static TextStyle authHero(const QWidget* context);
    static TextStyle authTagline(const QWidget* context);
};

} // namespace korvane

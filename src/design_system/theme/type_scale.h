#pragma once

#include "design_system/theme/text_style.h"

namespace korvane {

struct ColorScheme;

// The type scale of the desktop theme, coloured for a scheme.
struct TypeScale {
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    static TypeScale desktop(const ColorScheme& scheme);
    // The user-interface font family: the platform's own, preferring well-hinted UI faces.
    static QString uiFontFamily();

    bool operator==(const TypeScale&) const = default;
};

} // namespace korvane

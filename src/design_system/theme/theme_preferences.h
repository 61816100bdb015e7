#pragma once

#include <QRgb>

namespace korvane {

enum class ThemeMode { System, Light, Dark };

// The user's theme choice: which theme the window uses and the seed of both schemes.
struct ThemePreferences {
    ThemeMode mode = ThemeMode::System;
    QRgb seed = 0xFF0C60F7;

    ThemePreferences copyWith(ThemeMode newMode) const { return ThemePreferences { newMode, seed }; }
    bool operator==(const ThemePreferences&) const = default;
};

} // namespace korvane

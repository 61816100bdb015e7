#pragma once

#include <QColor>
#include <QRgb>

namespace korvane {

enum class Brightness { Light, Dark };

// One colour per role of the design system's colour system.
struct ColorScheme {
    Brightness brightness = Brightness::Light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor shadow;
    QColor scrim;
    QColor surfaceTint;

    bool isDark() const { return brightness == Brightness::Dark; }

    // The tonal-spot scheme at standard contrast: a calm primary of the seed's hue,
    // muted secondary, tertiary shifted 60 degrees, near-grey neutrals.
    // The application's default seed gives its schemes as stored.
    static ColorScheme tonalSpot(QRgb seed, Brightness brightness);
    // Always worked out from the seed.
    static ColorScheme computeTonalSpot(QRgb seed, Brightness brightness);

    bool operator==(const ColorScheme&) const = default;
};

// The colour with its opacity replaced (not multiplied).
QColor withAlpha(const QColor& color, qreal alpha);

// Source-over blend of an overlay colour (with its alpha) on an opaque base.
QColor blendOver(const QColor& base, const QColor& overlay);

} // namespace korvane

/*
 * Builds a full light or dark colour scheme from one seed colour, and offers two helpers for alpha
 * and overlays. tonalSpot() copies a stored table when the seed is the default one and otherwise
 * hands over to computeTonalSpot(), which makes six palettes and picks a tone from them for each
 * role. Both paths end in withFixedRoles(), which fills the roles that the tables do not hold. The
 * tables and kComputedRoles are tied together by position alone.
 */
#include "design_system/color/color_scheme.h"

#include "design_system/color/hct.h"
#include "design_system/color/tonal_palette.h"

#include <cstddef>
#include <iterator>

namespace korvane {

using color::Hct;
using color::TonalPalette;

namespace {

// The roles a tonal-spot scheme computes, in one order.
constexpr QColor ColorScheme::*kComputedRoles[] = { &ColorScheme::primary, &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer, &ColorScheme::inversePrimary,
    &ColorScheme::secondary, &ColorScheme::onSecondary, &ColorScheme::secondaryContainer,
    &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary, &ColorScheme::onTertiary,
    &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer, &ColorScheme::error, &ColorScheme::onError,
    &ColorScheme::errorContainer, &ColorScheme::onErrorContainer, &ColorScheme::surface, &ColorScheme::onSurface,
    &ColorScheme::surfaceVariant, &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceDim,
    &ColorScheme::surfaceBright, &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow,
    &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
    &ColorScheme::outline, &ColorScheme::outlineVariant, &ColorScheme::inverseSurface,
    &ColorScheme::onInverseSurface };
constexpr size_t kComputedRoleCount = sizeof kComputedRoles / sizeof kComputedRoles[0];

// The application's default seed (the theme's) and its two schemes as computed: the first
// frame is painted in one of them, and working them out through the colour appearance
// model costs about 2 ms of the start. A test compares them with the computation.
constexpr QRgb kStoredSeed = 0xFF0C60F7;
// Entry i belongs to kComputedRoles[i], so a role inserted or moved there needs the same change in
// both tables. As a cross-check, entry 4 here, inversePrimary, equals entry 0 of kStoredDark,
// primary: both are tone 80 of the primary palette.
constexpr QRgb kStoredLight[] = {
    0xFF4A5C92, 0xFFFFFFFF, 0xFFDAE1FF, 0xFF00174B, 0xFFB3C5FF, 0xFF595E71,
    0xFFFFFFFF, 0xFFDDE1F9, 0xFF161B2C, 0xFF745471, 0xFFFFFFFF, 0xFFFFD7F8,
    0xFF2C122B, 0xFFBA1B1B, 0xFFFFFFFF, 0xFFFFDAD4, 0xFF410001, 0xFFFAF8FF,
    0xFF1A1B20, 0xFFE1E1EC, 0xFF44464E, 0xFFDAD9E1, 0xFFFAF8FF, 0xFFFFFFFF,
    0xFFF4F3FA, 0xFFEEEDF4, 0xFFE8E7EF, 0xFFE2E1E9, 0xFF75767F, 0xFFC6C6D0,
    0xFF2F3036, 0xFFF1F0F8,
};
constexpr QRgb kStoredDark[] = {
    0xFFB3C5FF, 0xFF1A2D60, 0xFF324478, 0xFFDAE1FF, 0xFF4A5C92, 0xFFC1C5DC,
    0xFF2B3042, 0xFF414659, 0xFFDDE1F9, 0xFFE2BADB, 0xFF422740, 0xFF5A3D57,
    0xFFFFD7F8, 0xFFFFB4A9, 0xFF680003, 0xFF930006, 0xFFFFDAD4, 0xFF121318,
    0xFFE2E1E9, 0xFF44464E, 0xFFC6C6D0, 0xFF121318, 0xFF38393F, 0xFF0D0E13,
    0xFF1A1B20, 0xFF1E1F25, 0xFF292A30, 0xFF33343A, 0xFF8F909A, 0xFF44464E,
    0xFFE2E1E9, 0xFF2F3036,
};
// Stops the build when a role is added without its two stored colours. It compares counts only, so
// swapped entries still compile.
static_assert(std::size(kStoredLight) == kComputedRoleCount && std::size(kStoredDark) == kComputedRoleCount);

ColorScheme withFixedRoles(ColorScheme s, Brightness brightness)
{
    s.brightness = brightness;
    s.shadow = QColor(0, 0, 0);
    s.scrim = QColor(0, 0, 0);
    // Copies primary, so this has to run after the computed roles are set.
    s.surfaceTint = s.primary;
    return s;
}

} // namespace

ColorScheme ColorScheme::tonalSpot(QRgb seed, Brightness brightness)
{
    // The whole value is compared, alpha byte included: the same red, green and blue with another
    // alpha take the computed path.
    if (seed != kStoredSeed)
        return computeTonalSpot(seed, brightness);
    const QRgb* stored = brightness == Brightness::Dark ? kStoredDark : kStoredLight;
    ColorScheme s;
    for (size_t i = 0; i < kComputedRoleCount; ++i)
        s.*kComputedRoles[i] = QColor::fromRgb(stored[i]);
    return withFixedRoles(s, brightness);
}

// Called directly, this computes the scheme even for kStoredSeed, which makes it the reference for
// the stored tables.
ColorScheme ColorScheme::computeTonalSpot(QRgb seed, Brightness brightness)
{
    // Only the hue of the seed is used below. The chromas are constants, so a dull and a vivid
    // seed of equal hue give the same scheme.
    const Hct source = Hct::fromArgb(seed);
    const TonalPalette primary(source.hue(), 36.0);
    const TonalPalette secondary(source.hue(), 16.0);
    // The sum is not wrapped here: a source hue of 330 is passed on as 390.
    const TonalPalette tertiary(source.hue() + 60.0, 24.0);
    const TonalPalette neutral(source.hue(), 6.0);
    const TonalPalette neutralVariant(source.hue(), 8.0);
    // Independent of the seed, so errors stay red in every scheme.
    const TonalPalette error(25.0, 84.0);

    const bool dark = brightness == Brightness::Dark;
    // Tone of a role: its light tone or its dark tone.
    const auto pick = [dark](const TonalPalette& palette, int lightTone, int darkTone) {
        return QColor::fromRgb(palette.tone(dark ? darkTone : lightTone));
    };

    ColorScheme s;
    // Each accent and its "on" colour stand at least 60 tones apart, 40 against 100 in light and
    // 80 against 20 in dark, which keeps text readable. Moving one tone means checking its partner
    // in both modes.
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    // The primary tone of the opposite brightness, meant to sit on inverseSurface, which swaps
    // light and dark likewise.
    s.inversePrimary = pick(primary, 80, 40);
    s.secondary = pick(secondary, 40, 80);
    s.onSecondary = pick(secondary, 100, 20);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.onTertiary = pick(tertiary, 100, 20);
    s.tertiaryContainer = pick(tertiary, 90, 30);
    s.onTertiaryContainer = pick(tertiary, 10, 90);
    s.error = pick(error, 40, 80);
    s.onError = pick(error, 100, 20);
    s.errorContainer = pick(error, 90, 30);
    s.onErrorContainer = pick(error, 10, 90);
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    s.surfaceVariant = pick(neutralVariant, 90, 30);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    // In dark mode this equals surface (tone 6), while in light mode surfaceBright does (tone 98).
    s.surfaceDim = pick(neutral, 87, 6);
    s.surfaceBright = pick(neutral, 98, 24);
    // From lowest to highest the containers move away from the extreme: 100 down to 90 in light, 4
    // up to 22 in dark. Keep both sequences in order, or the levels no longer read as steps.
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    return withFixedRoles(s, brightness);
}

QColor withAlpha(const QColor& color, qreal alpha)
{
    QColor result = color;
    // Replaces the alpha instead of multiplying it: a half-transparent colour given 0.5 stays at
    // 0.5.
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

QColor blendOver(const QColor& base, const QColor& overlay)
{
    // The overlay's alpha is the weight of the mix: a channel of 1.0 at alpha 0.25 over 0.2 gives
    // 0.25 + 0.15 = 0.4. The base's own alpha takes no part in the weights and is carried into the
    // result.
    const qreal a = overlay.alphaF();
    return QColor::fromRgbF(static_cast<float>(overlay.redF() * a + base.redF() * (1 - a)),
        static_cast<float>(overlay.greenF() * a + base.greenF() * (1 - a)),
        static_cast<float>(overlay.blueF() * a + base.blueF() * (1 - a)), base.alphaF());
}

} // namespace korvane

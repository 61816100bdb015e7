#include "design_system/color/color_scheme.h"

#include "design_system/color/hct.h"
#include "design_system/color/tonal_palette.h"

namespace korvane {

using color::Hct;
using color::TonalPalette;

ColorScheme ColorScheme::tonalSpot(QRgb seed, Brightness brightness)
{
    const Hct source = Hct::fromArgb(seed);
    const TonalPalette primary(source.hue(), 36.0);
    const TonalPalette secondary(source.hue(), 16.0);
    const TonalPalette tertiary(source.hue() + 60.0, 24.0);
    const TonalPalette neutral(source.hue(), 6.0);
    const TonalPalette neutralVariant(source.hue(), 8.0);
    const TonalPalette error(25.0, 84.0);

    const bool dark = brightness == Brightness::Dark;
    // Tone of a role: its light tone or its dark tone.
    const auto pick = [dark](const TonalPalette& palette, int lightTone, int darkTone) {
        return QColor::fromRgb(palette.tone(dark ? darkTone : lightTone));
    };

    ColorScheme s;
    s.brightness = brightness;
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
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
    s.surfaceDim = pick(neutral, 87, 6);
    s.surfaceBright = pick(neutral, 98, 24);
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    s.shadow = QColor(0, 0, 0);
    s.scrim = QColor(0, 0, 0);
    s.surfaceTint = s.primary;
    return s;
}

QColor withAlpha(const QColor& color, qreal alpha)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

QColor blendOver(const QColor& base, const QColor& overlay)
{
    const qreal a = overlay.alphaF();
    return QColor::fromRgbF(static_cast<float>(overlay.redF() * a + base.redF() * (1 - a)),
        static_cast<float>(overlay.greenF() * a + base.greenF() * (1 - a)),
        static_cast<float>(overlay.blueF() * a + base.blueF() * (1 - a)), base.alphaF());
}

} // namespace korvane

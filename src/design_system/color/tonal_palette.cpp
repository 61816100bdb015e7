/*
 * Answers tones from a cache kept per palette, so the costly Hct search runs once for a given
 * tone.
 */
#include "design_system/color/tonal_palette.h"

#include "design_system/color/hct.h"

namespace korvane::color {

QRgb TonalPalette::tone(int tone) const
{
    const auto cached = m_cache.constFind(tone);
    if (cached != m_cache.constEnd())
        return *cached;
    const QRgb argb = Hct::from(m_hue, m_chroma, tone).argb();
    m_cache.insert(tone, argb);
    return argb;
}

} // namespace korvane::color

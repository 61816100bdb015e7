#pragma once

#include <QHash>
#include <QRgb>

namespace korvane::color {

// All tones (0 black .. 100 white) of one hue at one chroma.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {
    }

    QRgb tone(int tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
    mutable QHash<int, QRgb> m_cache;
};

} // namespace korvane::color

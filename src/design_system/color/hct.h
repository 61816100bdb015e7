#pragma once

#include <QRgb>

namespace korvane::color {

// Hue and chroma from CAM16, tone from L*: a colour space where tone alone decides
// contrast, so palettes can vary tone while keeping the hue people see.
class Hct {
public:
    static Hct fromArgb(QRgb argb);
    // The sRGB colour closest to the request: same tone and hue, chroma reduced until
    // the colour fits in sRGB.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    QRgb argb() const { return m_argb; }

private:
    explicit Hct(QRgb argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    QRgb m_argb = 0;
};

} // namespace korvane::color

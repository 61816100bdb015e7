/*
 * Turns a request for hue, chroma and tone into an opaque sRGB colour by two nested bisections:
 * solve() searches chroma, and for each chroma it tries, findCamByJ() searches lightness. The
 * constructor then measures the colour that came out, so an Hct reports what its colour really
 * has, which can be less chroma than was asked for.
 */
#include "design_system/color/hct.h"

#include "design_system/color/cam16.h"

#include <cmath>
#include <optional>

namespace korvane::color {

namespace {
constexpr double kChromaSearchEndpoint = 0.4;
constexpr double kLightnessSearchEndpoint = 0.01;
constexpr double kDeltaLstarMax = 0.2;
constexpr double kDeltaEMax = 1.0;

// Bisects CAM16 lightness J until the clipped sRGB colour has the requested tone,
// keeping the candidate whose hue stayed closest to the request.
std::optional<Cam16> findCamByJ(double hue, double chroma, double tone)
{
    double low = 0.0;
    double high = 100.0;
    double bestDeltaL = 1000.0;
    double bestDeltaE = 1000.0;
    std::optional<Cam16> best;
    // Starting from a span of 100, fourteen halvings bring it to about 0.006, below the endpoint.
    while (std::abs(low - high) > kLightnessSearchEndpoint) {
        const double mid = low + (high - low) / 2.0;
        const QRgb clipped = Cam16::fromJch(mid, chroma, hue).toArgb();
        const double clippedTone = lstarFromArgb(clipped);
        const double deltaL = std::abs(tone - clippedTone);
        if (deltaL < kDeltaLstarMax) {
            const Cam16 camClipped = Cam16::fromArgb(clipped);
            // Both sides share lightness and chroma, so the distance is only the hue drift caused
            // by clipping.
            const double deltaE = camClipped.distance(Cam16::fromJch(camClipped.j, camClipped.chroma, hue));
            if (deltaE <= kDeltaEMax && deltaE <= bestDeltaE) {
                bestDeltaL = deltaL;
                bestDeltaE = deltaE;
                best = camClipped;
            }
        }
        if (bestDeltaL == 0.0 && bestDeltaE == 0.0)
            break;
        if (clippedTone < tone)
            low = mid;
        else
            high = mid;
    }
    return best;
}

QRgb solve(double hue, double chroma, double tone)
{
    // These requests skip the search and give a grey: tone 99.6 rounds to 100, yet the grey is
    // still made from 99.6.
    if (chroma < 1.0 || std::round(tone) <= 0.0 || std::round(tone) >= 100.0)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);

    // Bisect chroma: the requested chroma if it fits, else the largest that does.
    double high = chroma;
    double mid = chroma;
    double low = 0.0;
    bool firstLoop = true;
    std::optional<Cam16> answer;
    while (std::abs(low - high) >= kChromaSearchEndpoint) {
        const std::optional<Cam16> candidate = findCamByJ(hue, mid, tone);
        // The first pass tries the full chroma. If 40 fails, 20 comes next, then 30 if 20 fits or
        // 10 if not.
        if (firstLoop) {
            if (candidate)
                return candidate->toArgb();
            firstLoop = false;
        } else if (candidate) {
            answer = candidate;
            low = mid;
        } else {
            high = mid;
        }
        mid = low + (high - low) / 2.0;
    }
    return answer ? answer->toArgb() : argbFromLstar(tone);
}
} // namespace

Hct::Hct(QRgb argb)
    : m_argb(argb | 0xFF000000u)
{
    const Cam16 cam = Cam16::fromArgb(m_argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(m_argb);
}

Hct Hct::fromArgb(QRgb argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solve(hue, chroma, tone));
}

} // namespace korvane::color

/*
 * Converts colours between ARGB or XYZ and the CAM16 appearance coordinates, and measures how far
 * apart two colours look. The forward path runs from ARGB through XYZ into fromXyz(), which
 * derives every field; fromJch() fills the same fields from lightness, chroma and hue alone. The
 * way back, toXyz(), reads only hue, chroma and j, while distance() reads only jstar, astar and
 * bstar. A colour returns to its starting point only when both directions are given the same
 * viewing conditions.
 */
#include "design_system/color/cam16.h"

#include <cmath>
#include <numbers>

namespace korvane::color {

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
} // namespace

Cam16 Cam16::fromArgb(QRgb argb, const ViewingConditions& vc)
{
    return fromXyz(xyzFromArgb(argb), vc);
}

Cam16 Cam16::fromXyz(const Vec3& xyz, const ViewingConditions& vc)
{
    const double x = xyz[0];
    const double y = xyz[1];
    const double z = xyz[2];
    // Each row of weights sums to 1, so equal x, y and z give three equal responses.
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;

    const double rD = vc.rgbD[0] * rC;
    const double gD = vc.rgbD[1] * gC;
    const double bD = vc.rgbD[2] * bC;

    // The power is taken of the magnitude because std::pow returns NaN for a negative base with a
    // fractional exponent. signum() restores the sign below, and the quotient keeps each result
    // between -400 and 400.
    const double rAF = std::pow(vc.fl * std::abs(rD) / 100.0, 0.42);
    const double gAF = std::pow(vc.fl * std::abs(gD) / 100.0, 0.42);
    const double bAF = std::pow(vc.fl * std::abs(bD) / 100.0, 0.42);
    const double rA = signum(rD) * 400.0 * rAF / (rAF + 27.13);
    const double gA = signum(gD) * 400.0 * gAF / (gAF + 27.13);
    const double bA = signum(bD) * 400.0 * bAF / (bAF + 27.13);

    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double hue = sanitizeDegrees(std::atan2(b, a) * kRadToDeg);
    const double hueRadians = hue * kDegToRad;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    // Hue 10 becomes 370 here. A full turn leaves the cosine unchanged, so toXyz() can use the hue
    // directly.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kDegToRad + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // For black, u is 0 and the 0.305 keeps the divisor above zero; t, chroma and j then all come
    // out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.flRoot;
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    // Keeps 0 and 100 in place and lifts the middle: j = 50 gives 85 / 1.35, about 63.
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);

    return Cam16 { hue, chroma, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians) };
}

Cam16 Cam16::fromJch(double j, double chroma, double hue, const ViewingConditions& vc)
{
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    const double m = chroma * vc.flRoot;
    // Black would divide by zero here, so it gets no colourfulness whatever chroma was asked for.
    const double alpha = j == 0.0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    const double hueRadians = hue * kDegToRad;
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return Cam16 { hue, chroma, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians) };
}

Vec3 Cam16::toXyz(const ViewingConditions& vc) const
{
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    // Undoes the 0.9 power and its factor from fromXyz(), as ac below undoes the power that gave
    // j.
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * kDegToRad;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Solves for the one length that, along the hue's direction, gives back both a and b. It is 0
    // when t is 0, which makes a grey.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;

    const auto unadapt = [&vc](double adapted) {
        // Inverts the compression in fromXyz(): 200 gives 27.13 * 200 / 200 = 27.13, and forward
        // 400 * 27.13 / 54.26 is 200 again. Past 400 the quotient turns negative, and the zero
        // floor keeps std::pow from returning NaN.
        const double base = std::max(0.0, 27.13 * std::abs(adapted) / (400.0 - std::abs(adapted)));
        return signum(adapted) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
    };
    const double rF = unadapt(rA) / vc.rgbD[0];
    const double gF = unadapt(gA) / vc.rgbD[1];
    const double bF = unadapt(bA) / vc.rgbD[2];

    return Vec3 { 1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF,
        0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF, -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF };
}

QRgb Cam16::toArgb(const ViewingConditions& vc) const
{
    // Channels outside sRGB are clamped on this path, so a very high chroma may come back as a
    // different, opaque colour.
    return argbFromXyz(toXyz(vc));
}

double Cam16::distance(const Cam16& other) const
{
    const double dJ = jstar - other.jstar;
    const double dA = astar - other.astar;
    const double dB = bstar - other.bstar;
    // The power below 1 compresses large differences: a straight-line distance of 1 gives 1.41,
    // and 10 gives about 6.
    return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
}

} // namespace korvane::color

/*
 * Converts between 8-bit sRGB, linear RGB, XYZ and the L* lightness scale, with small helpers for
 * angles and signs. ARGB input is linearized and multiplied by a matrix to reach XYZ; the way back
 * applies the inverse matrix, then encodes, rounds and clamps each channel. Alpha is ignored on
 * input and opaque on output.
 */
#include "design_system/color/color_math.h"

#include <algorithm>
#include <cmath>

namespace korvane::color {

namespace {
constexpr double kSrgbToXyz[3][3] = {
    { 0.41233895, 0.35762064, 0.18051042 },
    { 0.2126, 0.7152, 0.0722 },
    { 0.01932141, 0.11916382, 0.95034478 },
};
constexpr double kXyzToSrgb[3][3] = {
    { 3.2413774792388685, -1.5376652402851851, -0.49885366846268053 },
    { -0.9691452513005321, 1.8758853451067872, 0.04156585616912061 },
    { 0.05562093689691305, -0.20395524564742123, 1.0571799111220335 },
};
// The two branches of labF() meet here: kKappa * kEpsilon is 8, and (8 + 16) / 116 equals 6 / 29,
// the cube root of kEpsilon.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}
} // namespace

double linearized(int component8)
{
    const double normalized = component8 / 255.0;
    // This threshold is 0.0031308 * 12.92, so delinearized() changes branch at the same point.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linearComponent)
{
    const double normalized = linearComponent / 100.0;
    const double encoded
        = normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // The clamp catches colours outside sRGB, whose linear channels may be negative or above 100.
    return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

Vec3 xyzFromArgb(QRgb argb)
{
    const Vec3 lin { linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb)) };
    Vec3 xyz {};
    for (int row = 0; row < 3; ++row)
        xyz[row] = kSrgbToXyz[row][0] * lin[0] + kSrgbToXyz[row][1] * lin[1] + kSrgbToXyz[row][2] * lin[2];
    return xyz;
}

QRgb argbFromLinrgb(const Vec3& linrgb)
{
    return qRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

QRgb argbFromXyz(const Vec3& xyz)
{
    Vec3 lin {};
    for (int row = 0; row < 3; ++row)
        lin[row] = kXyzToSrgb[row][0] * xyz[0] + kXyzToSrgb[row][1] * xyz[1] + kXyzToSrgb[row][2] * xyz[2];
    return argbFromLinrgb(lin);
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(QRgb argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

QRgb argbFromLstar(double lstar)
{
    // Equal channels have the luminance of any one of them, since the Y row of kSrgbToXyz sums to
    // 1. L* 50 gives Y of about 18.4 and component 119.
    const int component = delinearized(yFromLstar(lstar));
    return qRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    // std::fmod keeps the sign of its input: -30 stays -30 and becomes 330 below, while 725
    // becomes 5.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double signum(double value)
{
    return value < 0.0 ? -1.0 : (value == 0.0 ? 0.0 : 1.0);
}

double relativeLuminance(QRgb argb)
{
    return xyzFromArgb(argb)[1] / 100.0;
}

} // namespace korvane::color

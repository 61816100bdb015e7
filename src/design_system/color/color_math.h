#pragma once

#include <QRgb>
#include <array>

// sRGB, CIE XYZ and L*a*b* conversions used by the tonal palettes. Linear RGB and XYZ
// components are on a 0..100 scale, as the colour appearance model expects.
namespace korvane::color {

using Vec3 = std::array<double, 3>;

double linearized(int component8);
int delinearized(double linearComponent);
Vec3 xyzFromArgb(QRgb argb);
QRgb argbFromXyz(const Vec3& xyz);
QRgb argbFromLinrgb(const Vec3& linrgb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);
double signum(double value);

// Relative luminance (0..1) as defined by WCAG.
double relativeLuminance(QRgb argb);

inline constexpr Vec3 kWhitePointD65 { 95.047, 100.0, 108.883 };

} // namespace korvane::color

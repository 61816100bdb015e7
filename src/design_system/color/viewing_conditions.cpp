/*
 * Works out once the numbers that depend on the surroundings and not on the colour being seen.
 * make() takes the white point to cone responses, derives the degree of adaptation and the
 * luminance factors from them, and ends with the white's own achromatic response; standard() keeps
 * one shared result.
 */
#include "design_system/color/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::color {

namespace {
double lerp(double start, double stop, double amount)
{
    return (1.0 - amount) * start + amount * stop;
}
} // namespace

ViewingConditions ViewingConditions::make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
    double surround, bool discountingIlluminant)
{
    // Keeps n above zero for a black background; nbb below divides by a power of n.
    backgroundLstar = std::max(0.1, backgroundLstar);
    const double rW = whitePoint[0] * 0.401288 + whitePoint[1] * 0.650173 + whitePoint[2] * -0.051461;
    const double gW = whitePoint[0] * -0.250268 + whitePoint[1] * 1.204414 + whitePoint[2] * 0.045854;
    const double bW = whitePoint[0] * -0.002079 + whitePoint[1] * 0.048952 + whitePoint[2] * 0.953127;

    const double f = 0.8 + surround / 10.0;
    // The two ramps meet at f = 0.9 with c = 0.59. Surround 2 gives f = 1.0 and c = 0.69; surround
    // 0 gives f = 0.8 and c = 0.525.
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    double d = discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // Full adaptation (d = 1) scales each response of the white to 100; d = 0 leaves it unscaled.
    const Vec3 rgbD { d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d };

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = yFromLstar(backgroundLstar) / whitePoint[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);

    const Vec3 rgbAFactors { std::pow(fl * rgbD[0] * rW / 100.0, 0.42), std::pow(fl * rgbD[1] * gW / 100.0, 0.42),
        std::pow(fl * rgbD[2] * bW / 100.0, 0.42) };
    Vec3 rgbA {};
    for (int i = 0; i < 3; ++i)
        rgbA[i] = 400.0 * rgbAFactors[i] / (rgbAFactors[i] + 27.13);
    const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;

    // The order must follow the struct's fields: nbb also fills ncb, and f fills nc.
    return ViewingConditions { n, aw, nbb, nbb, c, f, rgbD, fl, std::pow(fl, 0.25), z };
}

const ViewingConditions& ViewingConditions::standard()
{
    static const ViewingConditions conditions
        = make(kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return conditions;
}

} // namespace korvane::color

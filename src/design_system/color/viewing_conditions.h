#pragma once

#include "design_system/color/color_math.h"

namespace korvane::color {

// The surroundings under which a colour is seen, precomputed for the CAM16 model.
struct ViewingConditions {
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    Vec3 rgbD {};
    double fl = 0;
    double flRoot = 0;
    double z = 0;

    static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
        double surround, bool discountingIlluminant);
    // sRGB white point, a 50 L* grey background and average surround.
    static const ViewingConditions& standard();
};

} // namespace korvane::color

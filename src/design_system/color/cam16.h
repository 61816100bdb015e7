#pragma once

#include "design_system/color/viewing_conditions.h"

namespace korvane::color {

// A colour in the CAM16 appearance model: hue, chroma and lightness as people see them,
// plus the uniform coordinates (J*, a*, b*) used to measure distances.
struct Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;
    double jstar = 0;
    double astar = 0;
    double bstar = 0;

    static Cam16 fromArgb(QRgb argb, const ViewingConditions& vc = ViewingConditions::standard());
    static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& vc = ViewingConditions::standard());
    static Cam16 fromJch(
        double j, double chroma, double hue, const ViewingConditions& vc = ViewingConditions::standard());

    Vec3 toXyz(const ViewingConditions& vc = ViewingConditions::standard()) const;
    QRgb toArgb(const ViewingConditions& vc = ViewingConditions::standard()) const;
    double distance(const Cam16& other) const;
};

} // namespace korvane::color

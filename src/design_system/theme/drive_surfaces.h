#pragma once

#include "design_system/color/color_scheme.h"

namespace korvane {

// Named surface colours, so screens need no ad-hoc values.
struct DriveSurfaces {
    // A surface that stands out from the window: lowest container in light, high in dark.
    static QColor raised(const ColorScheme& scheme)
    {
        return scheme.isDark() ? scheme.surfaceContainerHigh : scheme.surfaceContainerLowest;
    }
};

} // namespace korvane

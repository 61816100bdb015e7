#pragma once

#include "design_system/color/color_scheme.h"

namespace korvane {

// Named text colours beyond the scheme's own roles.
struct DriveTextLevels {
    static QColor muted(const ColorScheme& scheme) { return withAlpha(scheme.onSurfaceVariant, 0.72); }
};

} // namespace korvane

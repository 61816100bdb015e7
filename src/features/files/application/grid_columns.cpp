/*
 * Maps a window width to a column count.
 */
#include "features/files/application/grid_columns.h"

#include <algorithm>
#include <cmath>

namespace korvane {

int computeGridColumns(double width)
{
    // Written as a negation so that NaN also gives 2.
    if (!(width >= 600))
        return 2;
    if (width < 1200)
        return 3;
    // 1519 gives 4 and 1520 gives 5. The cap applies before the conversion to int, so a huge width
    // cannot overflow it.
    const double extra = std::floor((width - 1200) / 320);
    return int(std::min(6.0, 4 + extra));
}

} // namespace korvane

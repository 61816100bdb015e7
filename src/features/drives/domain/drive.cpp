/*
 * Divides usage by quota as doubles, clamped: 150 of 100 gives 1.0.
 */
#include "features/drives/domain/drive.h"

#include <algorithm>

namespace korvane {

double Drive::usageRatio() const
{
    if (quotaBytes < 1)
        return 0.0;
    return std::clamp(double(usedBytes) / double(quotaBytes), 0.0, 1.0);
}

} // namespace korvane

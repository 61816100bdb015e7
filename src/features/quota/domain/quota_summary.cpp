#include "features/quota/domain/quota_summary.h"

#include <algorithm>

namespace korvane {

double QuotaSummary::ratio() const
{
    if (!quotaBytes || *quotaBytes <= 0)
        return 0.0;
    return std::clamp(double(usedBytes) / double(*quotaBytes), 0.0, 1.0);
}

} // namespace korvane

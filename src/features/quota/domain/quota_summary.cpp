/*
 * Computes the share of an allowance in use and picks the figures that stand for the drive on
 * screen.
 */
#include "features/quota/domain/quota_summary.h"

#include <algorithm>

namespace korvane {

double QuotaSummary::ratio() const
{
    if (!quotaBytes || *quotaBytes <= 0)
        return 0.0;
    // 150 used of 100 gives 1.0, not 1.5, and a negative use gives 0.0.
    return std::clamp(double(usedBytes) / double(*quotaBytes), 0.0, 1.0);
}

std::optional<QuotaSummary> shownQuota(
    const std::optional<DriveQuotaFigures>& drive, const std::optional<QuotaSummary>& organization)
{
    if (!drive || (!drive->personal && organization))
        return organization;
    QuotaSummary own;
    own.usedBytes = std::max<qint64>(drive->usedBytes, 0);
    if (drive->quotaBytes > 0)
        own.quotaBytes = drive->quotaBytes;
    return own;
}

} // namespace korvane

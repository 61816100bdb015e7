/*
 * Reads the organization's quota from JSON and derives its fill ratio and warning from it.
 */
#include "features/quotas/domain/org_quota.h"

#include "features/quotas/domain/quota_units.h"

#include <algorithm>

namespace korvane {

OrgQuota OrgQuota::fromJson(const QJsonObject& json)
{
    OrgQuota quota;
    quota.usedBytes = quotaWireInteger(json, u"usedBytes").value_or(0);
    // Left optional, unlike usedBytes: a 0 here would turn "unlimited" into a quota of nothing.
    quota.quotaBytes = quotaWireInteger(json, u"quotaBytes");
    quota.percentUsed = quotaWireReal(json, u"percentUsed").value_or(0.0);
    const std::optional<qint64> softCap = quotaWireInteger(json, u"softCapPercent");
    // Clamped while still 64-bit, so the narrowing to int cannot overflow.
    if (softCap)
        quota.softCapPercent = int(std::clamp<qint64>(*softCap, 0, 1000));
    return quota;
}

double OrgQuota::ratio() const
{
    if (!quotaBytes || *quotaBytes <= 0)
        return 0.0;
    return std::clamp(double(usedBytes) / double(*quotaBytes), 0.0, 1.0);
}

bool OrgQuota::isWarning() const
{
    // With a cap of 80, 850 used of 1000 warns, as 0.85 >= 0.8.
    return quotaBytes.has_value() && ratio() >= softCapPercent / 100.0;
}

} // namespace korvane

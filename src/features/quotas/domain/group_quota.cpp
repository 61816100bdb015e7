/*
 * Builds a group's quota from JSON, with a fallback for each member, and computes how full it is.
 */
#include "features/quotas/domain/group_quota.h"

#include "core/common/json_reader.h"
#include "features/quotas/domain/quota_units.h"

#include <algorithm>

namespace korvane {

namespace {

// The first of the two members that is present and not null.
std::optional<QString> groupQuotaText(const QJsonObject& json, QStringView preferred, QStringView other)
{
    std::optional<QString> value = json::optString(json, preferred);
    if (value)
        return value;
    return json::optString(json, other);
}

} // namespace

GroupQuota GroupQuota::fromJson(const QJsonObject& json)
{
    GroupQuota quota;
    quota.groupId = groupQuotaText(json, u"groupId", u"id").value_or(QString());
    // The visible placeholder keeps a group without a name recognizable as a row in a list.
    quota.groupName = groupQuotaText(json, u"groupName", u"name").value_or(QStringLiteral("?"));
    quota.usedBytes = quotaWireInteger(json, u"usedBytes").value_or(0);
    quota.quotaBytes = quotaWireInteger(json, u"quotaBytes").value_or(0);
    return quota;
}

double GroupQuota::ratio() const
{
    // Keeps zero and negative quotas out of the division.
    if (quotaBytes < 1)
        return 0.0;
    // 3 used of 4 gives 0.75, while 5 of 4 stops at 1.0.
    return std::clamp(double(usedBytes) / double(quotaBytes), 0.0, 1.0);
}

} // namespace korvane

#pragma once

#include <QJsonObject>
#include <QtGlobal>

#include <optional>

namespace korvane {

// The organization's quota as the administration interface reports it.
struct OrgQuota {
    static constexpr int kDefaultSoftCapPercent = 80;

    qint64 usedBytes = 0;
    std::optional<qint64> quotaBytes; // none: unlimited
    double percentUsed = 0;
    int softCapPercent = kDefaultSoftCapPercent;

    bool operator==(const OrgQuota&) const = default;

    // Missing or null members take their defaults; a member of another JSON type is a
    // JsonFormatError.
    static OrgQuota fromJson(const QJsonObject& json);

    // Used over quota, clamped to 0..1; 0 without a positive quota.
    double ratio() const;
    bool isWarning() const;
};

} // namespace korvane

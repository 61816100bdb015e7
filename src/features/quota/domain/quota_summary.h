#pragma once

#include <QtGlobal>
#include <optional>

namespace korvane {

// The tenant's storage: bytes used, bytes allowed and from which share it warns.
struct QuotaSummary {
    static constexpr double kFullRatio = 0.98;
    static constexpr double kDefaultWarningThreshold = 0.8;

    qint64 usedBytes = 0;
    // None: unlimited.
    std::optional<qint64> quotaBytes;
    // False when the service reports that no tenant quota is set.
    bool configured = true;
    double warningThreshold = kDefaultWarningThreshold;

    // Used over allowed, within 0 to 1; 0 without an allowance above 0.
    double ratio() const;
    bool isWarning() const { return quotaBytes.has_value() && ratio() >= warningThreshold; }
    bool isFull() const { return quotaBytes.has_value() && ratio() >= kFullRatio; }

    bool operator==(const QuotaSummary&) const = default;
};

} // namespace korvane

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

// The allowance and use of the drive on screen, as the drive itself reports them.
struct DriveQuotaFigures {
    bool personal = false;
    qint64 usedBytes = 0;
    // 0 or less: the drive reports no allowance.
    qint64 quotaBytes = 0;

    bool operator==(const DriveQuotaFigures&) const = default;
};

// The figure shown for the drive on screen. A personal drive has its own allowance,
// which the organization's summary knows nothing of: its own figures, unlimited when it
// reports no allowance. An organization's drive shows its organization's summary, and
// its own figures only while that summary is missing (none loaded, or a failed load).
// No drive yet: the organization's summary, as before any drive was chosen.
std::optional<QuotaSummary> shownQuota(
    const std::optional<DriveQuotaFigures>& drive, const std::optional<QuotaSummary>& organization);

} // namespace korvane

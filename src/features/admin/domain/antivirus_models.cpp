/*
 * Parses the antivirus answers into scan counts and into the scan record of one item. The counts
 * are read strictly, with zero only for a status that is absent or null. The record needs an item
 * id, while its other fields either stay unset or take a default.
 */
#include "features/admin/domain/antivirus_models.h"

#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane {

namespace {

// The lower-case key is tried only when the upper-case one is absent or null:
// {"PENDING":null,"pending":4} gives 4, but {"PENDING":0,"pending":4} gives 0.
qint64 antivirusCount(const QJsonObject& counts, QStringView upper, QStringView lower)
{
    QJsonValue value = counts.value(upper);
    if (value.isUndefined() || value.isNull())
        value = counts.value(lower);
    if (value.isUndefined() || value.isNull())
        return 0;
    const std::optional<qint64> count = json::truncatedInt64(value);
    if (!count)
        throw json::JsonFormatError(QStringLiteral("scan count %1 is not a number").arg(lower));
    return *count;
}

} // namespace

AntivirusMetrics AntivirusMetrics::fromJson(const QJsonObject& body)
{
    QJsonObject counts = json::optObject(body, u"scanCounts").value_or(QJsonObject());
    // Replaces the whole object and does not merge key by key: with "scanCounts" {"CLEAN":5} and
    // "scanByStatus" {"FAILED":1}, clean is 0 and failed is 1.
    if (const std::optional<QJsonObject> byStatus = json::optObject(body, u"scanByStatus"))
        counts = *byStatus;
    AntivirusMetrics metrics;
    metrics.pending = antivirusCount(counts, u"PENDING", u"pending");
    metrics.scanning = antivirusCount(counts, u"SCANNING", u"scanning");
    metrics.clean = antivirusCount(counts, u"CLEAN", u"clean");
    metrics.infected = antivirusCount(counts, u"INFECTED", u"infected");
    metrics.failed = antivirusCount(counts, u"FAILED", u"failed");
    return metrics;
}

ScanDetails ScanDetails::fromJson(const QJsonObject& body)
{
    ScanDetails details;
    // Read without a fallback, unlike the fields below, since a scan record means nothing without
    // its item.
    details.itemId = json::string(body, u"itemId");
    details.status = json::optString(body, u"status").value_or(QStringLiteral("UNKNOWN"));
    details.dlpStatus = json::optString(body, u"dlpStatus");
    details.threatName = json::optString(body, u"threatName");
    details.scannerName = json::optString(body, u"scannerName");
    details.scannerVersion = json::optString(body, u"scannerVersion");
    details.signatureDatabaseVersion = json::optString(body, u"signatureDatabaseVersion");
    details.attemptCount = json::optTruncatedInt64(body, u"attemptCount").value_or(0);
    details.completedAt = json::optDate(body, u"completedAt");
    details.quarantinedAt = json::optDate(body, u"quarantinedAt");
    return details;
}

} // namespace korvane

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// The tenant's scan counts by status.
struct AntivirusMetrics {
    qint64 pending = 0;
    qint64 scanning = 0;
    qint64 clean = 0;
    qint64 infected = 0;
    qint64 failed = 0;

    // "scanByStatus" wins over "scanCounts"; an upper-case key over its lower-case
    // form. A count that is present but no number throws json::JsonFormatError: a
    // foreign answer must not read as zero.
    static AntivirusMetrics fromJson(const QJsonObject& body);
    bool operator==(const AntivirusMetrics&) const = default;
};

// The scan record of one item.
struct ScanDetails {
    QString itemId;
    QString status = QStringLiteral("UNKNOWN");
    std::optional<QString> dlpStatus;
    std::optional<QString> threatName;
    std::optional<QString> scannerName;
    std::optional<QString> scannerVersion;
    std::optional<QString> signatureDatabaseVersion;
    qint64 attemptCount = 0;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> quarantinedAt;

    static ScanDetails fromJson(const QJsonObject& body);
    bool operator==(const ScanDetails&) const = default;
};

} // namespace korvane

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace korvane {

struct DlpRule {
    QString code;
    QString label;
    bool enabled = true;
    QString severity = QStringLiteral("LOW");
    QString action = QStringLiteral("FLAG");

    // Without "label" the code stands for it.
    static DlpRule fromJson(const QJsonObject& object);
    bool operator==(const DlpRule&) const = default;
};

struct DlpFinding {
    QString id;
    QString itemId;
    QString ruleCode;
    QString severity = QStringLiteral("LOW");
    QString action = QStringLiteral("FLAG");
    qint64 matchCount = 0;
    QDateTime detectedAt;
    QString status = QStringLiteral("OPEN");

    // `readAt` stands in for a missing or unreadable "detectedAt".
    static DlpFinding fromJson(const QJsonObject& object, const QDateTime& readAt);
    bool operator==(const DlpFinding&) const = default;
};

} // namespace korvane

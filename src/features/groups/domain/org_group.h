#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// One group of an organization. Name and description come from other users: plain text
// wherever they are shown.
struct OrgGroup {
    static inline const QString kUnnamed = QStringLiteral("?");

    QString id;
    QString name = kUnnamed;
    std::optional<QString> description;
    qint64 memberCount = 0;
    std::optional<QDateTime> createdAt;

    // A key of the wrong JSON type throws json::JsonFormatError (not a Failure).
    static OrgGroup fromJson(const QJsonObject& object);

    bool operator==(const OrgGroup&) const = default;
};

} // namespace korvane

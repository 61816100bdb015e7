#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace korvane {

// The storage quota of one group of the organization.
struct GroupQuota {
    QString groupId;
    QString groupName = QStringLiteral("?");
    qint64 usedBytes = 0;
    qint64 quotaBytes = 0;

    bool operator==(const GroupQuota&) const = default;

    // "groupId" else "id", "groupName" else "name"; a member of another JSON type is a
    // JsonFormatError.
    static GroupQuota fromJson(const QJsonObject& json);

    double ratio() const;
};

} // namespace korvane

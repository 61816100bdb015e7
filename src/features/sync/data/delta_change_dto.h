#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// One change of a drive's journal, as the delta and snapshot endpoints send it.
struct DeltaChangeDto {
    qint64 sequenceNumber = 0;
    QString changeType = QStringLiteral("ITEM_UPDATED");
    std::optional<QString> itemId;
    QJsonObject payload;

    // Missing or null members take the defaults above; a member of the wrong JSON type
    // throws json::JsonFormatError, so that a page never applies half-understood changes.
    static DeltaChangeDto fromJson(const QJsonObject& json);

    bool operator==(const DeltaChangeDto&) const = default;
};

} // namespace korvane

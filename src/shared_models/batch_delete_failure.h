#pragma once

#include <QJsonValue>
#include <QString>

namespace korvane {

// One item a batch call refused.
struct BatchDeleteFailure {
    QString id;
    QString errorCode;
    QString message;

    // Reads one entry of a "failed" list: it must be an object with a text "id"
    // (json::JsonFormatError otherwise); an absent "errorCode" gives "INTERNAL_ERROR"
    // and an absent "message" the empty text.
    static BatchDeleteFailure fromJson(const QJsonValue& entry);

    bool operator==(const BatchDeleteFailure&) const = default;
};

} // namespace korvane

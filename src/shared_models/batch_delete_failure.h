#pragma once

#include <QJsonValue>
#include <QString>

namespace korvane {

// One item a batch call refused.
struct BatchDeleteFailure {
    // Whether an entry must name its item: a deletion's must; a move's or a copy's
    // without one still counts as a refusal, of an item left unnamed.
    enum class Id { required, emptyWhenAbsent };

    QString id;
    QString errorCode;
    QString message;

    // Reads one entry of a "failed" list: it must be an object whose "id", when there,
    // is a text (json::JsonFormatError otherwise); an absent "id" fails as `id` says or
    // gives the empty text; an absent "errorCode" gives "INTERNAL_ERROR" and an absent
    // "message" the empty text.
    static BatchDeleteFailure fromJson(const QJsonValue& entry, Id id = Id::required);

    bool operator==(const BatchDeleteFailure&) const = default;
};

} // namespace korvane

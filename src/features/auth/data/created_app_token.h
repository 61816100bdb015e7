#pragma once

#include <QJsonObject>
#include <QString>

namespace korvane {

// A device app token just registered: its id and its secret value.
struct CreatedAppToken {
    QString id;
    QString token;

    // Throws json::JsonFormatError when the answer is malformed.
    static CreatedAppToken fromJson(const QJsonObject& json);
};

} // namespace korvane

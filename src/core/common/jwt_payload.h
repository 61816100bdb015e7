#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace korvane {

// The claims of a JSON web token, decoded WITHOUT checking its signature: fit for
// display, routing and scheduling a refresh, never as proof of a right. Nullopt when the
// token is not three dot-separated parts whose middle one is base64url JSON (an object).
std::optional<QJsonObject> decodeJwtPayload(const QString& token);

} // namespace korvane

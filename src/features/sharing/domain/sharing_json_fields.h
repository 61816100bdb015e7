#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <optional>

// Readers of the sharing entities' members. A member that is absent or null reads as
// none; one present with the wrong kind of value throws json::JsonFormatError, so that a
// mistyped share fails as a whole instead of reading as half a share.
namespace korvane::sharing_json {

std::optional<QString> text(const QJsonObject& o, QStringView key);
std::optional<bool> flag(const QJsonObject& o, QStringView key);
// Any number, truncated toward zero.
std::optional<qint64> whole(const QJsonObject& o, QStringView key);
// An ISO-8601 text; anything else, or a text that does not parse, is none.
std::optional<QDateTime> date(const QJsonObject& o, QStringView key);

} // namespace korvane::sharing_json

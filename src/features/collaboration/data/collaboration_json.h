#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Readers of the notification and activity answers, where a value of the wrong JSON
// type fails the whole call (JsonFormatError) while absence and null fall back.
namespace korvane::collaboration_json {

// Text, or empty when absent or null.
QString textOrEmpty(const QJsonObject& object, QStringView key);
// Text, or none when absent or null.
std::optional<QString> optionalText(const QJsonObject& object, QStringView key);
// An ISO-8601 text parsed leniently: none when absent, null or unreadable.
std::optional<QDateTime> optionalInstant(const QJsonObject& object, QStringView key);
// A number with its fraction dropped; the fallback when absent or null.
qint64 truncatedNumber(const QJsonObject& object, QStringView key, qint64 fallback);
bool flag(const QJsonObject& object, QStringView key, bool fallback);

// The body as an object (a missing body reads as an empty one).
QJsonObject bodyObject(const QJsonValue& body);
// The "data" list, or an empty one when "data" is no list.
QJsonArray dataList(const QJsonObject& body);
// The first `limit` JSON objects of the "data" list, in order; other elements skipped,
// and an empty list when "data" is no list. A list holds what was asked for: a service
// that answers a page of 30 with 100 000 entries would otherwise have them all read,
// kept and drawn.
QList<QJsonObject> dataObjects(const QJsonObject& body, qsizetype limit);
// A number read leniently, for counts: none when it is no number.
std::optional<qint64> countOf(const QJsonValue& value);

} // namespace korvane::collaboration_json

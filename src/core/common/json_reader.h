#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// The typed readers every data transfer object uses. The opt* readers answer nullopt
// for an absent key, a null value or a value of the wrong type; the require* readers
// throw JsonFormatError for each of those, for wire forms where a wrong type must fail.
namespace korvane::json {

class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString& message);
    QString message() const;
};

std::optional<QString> optString(const QJsonObject& o, QStringView key);
// A non-empty text, else nullopt.
std::optional<QString> optNonEmptyString(const QJsonObject& o, QStringView key);
QString string(const QJsonObject& o, QStringView key, const QString& fallback = {});
QString requireString(const QJsonObject& o, QStringView key);

// Integers as 64-bit; an integral number only (1.5 is a wrong type).
std::optional<qint64> optInt64(const QJsonObject& o, QStringView key);
qint64 int64(const QJsonObject& o, QStringView key, qint64 fallback = 0);
qint64 requireInt64(const QJsonObject& o, QStringView key);
// Like optInt64 but also accepts a decimal integer written as text ("42").
std::optional<qint64> optInt64Lenient(const QJsonObject& o, QStringView key);

std::optional<double> optDouble(const QJsonObject& o, QStringView key);
// Any number truncated toward zero (5242880.0 and 5242880.7 give 5242880); nullopt for
// a value that is no number, or whose integer part does not fit 64 bits, so that a
// huge value from outside is never cast.
std::optional<qint64> truncatedInt64(const QJsonValue& v);
std::optional<qint64> optTruncatedInt64(const QJsonObject& o, QStringView key);

std::optional<bool> optBool(const QJsonObject& o, QStringView key);
bool boolean(const QJsonObject& o, QStringView key, bool fallback = false);
bool requireBool(const QJsonObject& o, QStringView key);

std::optional<QJsonArray> optArray(const QJsonObject& o, QStringView key);
std::optional<QJsonObject> optObject(const QJsonObject& o, QStringView key);
QJsonObject requireObject(const QJsonObject& o, QStringView key);

// ISO-8601 text (see parseIsoDateTime); a text that does not parse counts as absent.
std::optional<QDateTime> optDate(const QJsonObject& o, QStringView key);
QDateTime requireDate(const QJsonObject& o, QStringView key);

// The response envelope: the payload under "data" when that key is present, else the
// body itself.
QJsonValue unwrapData(const QJsonValue& body);
// The payload as an object; JsonFormatError when it is not one (an empty or foreign
// answer must not read as an empty result).
QJsonObject unwrapDataObject(const QJsonValue& body);
// The payload of an answer that may come without a body (the batch operations): an
// absent body counts as an empty object; "data" is the payload only when it is an
// object, else the body itself is. JsonFormatError for a body that is no object.
QJsonObject unwrapDataObjectOrEmpty(const QJsonValue& body);
// The payload as a list: the "data" list, or the "items" list inside "data", or the
// body when it is itself a list; JsonFormatError otherwise.
QJsonArray unwrapDataList(const QJsonValue& body);

} // namespace korvane::json

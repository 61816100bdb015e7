/*
 * Reads single members of an authentication answer and throws as soon as one has the wrong kind.
 * The readers share one test for absence and one way to raise the error, so missing and null
 * members are treated alike. The check functions return nothing: they only validate, and their
 * caller reads the value elsewhere if it needs it.
 */
#include "features/auth/data/auth_dto_reader.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"
#include "core/common/token_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace korvane::auth_dto {

namespace {

bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// The message names the member and the expected kind but not the value, which keeps tokens out of
// error texts.
[[noreturn]] void wrongKind(const QString& key, const char* expected)
{
    throw json::JsonFormatError(QStringLiteral("member %1 is not %2").arg(key, QLatin1String(expected)));
}

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without an exponent: 1500000 gives "1500000", where the plain double
        // form gives "1.5e+06". The bound keeps the cast well inside qint64; 2.5 takes the other
        // branch and gives "2.5".
        return number == std::trunc(number) && std::abs(number) < 1e15 ? QString::number(qint64(number))
                                                                        : QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

} // namespace

QString requiredText(const QJsonObject& o, const QString& key)
{
    // A missing or null member is not a string either, so both are refused here.
    const QJsonValue value = o.value(key);
    if (!value.isString())
        wrongKind(key, "a text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key, "a text");
    return value.toString();
}

QString requiredToken(const QJsonObject& o, const QString& key)
{
    QString token = requiredText(o, key);
    if (!isPlainToken(token))
        wrongKind(key, "a plain token");
    return token;
}

std::optional<qint64> lifetimeSeconds(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    if (absent(value))
        return 0;
    if (!value.isDouble())
        wrongKind(key, "a number");
    // Only a present number reaches this conversion, so an empty result means an unusable number
    // and not a missing one.
    return tokenLifetimeSeconds(value.toDouble());
}

void checkOptionalBool(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    if (!absent(value) && !value.isBool())
        wrongKind(key, "a boolean");
}

QStringList textList(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongKind(key, "a list");
    QStringList texts;
    // No element is dropped or refused: ["a", 2, null] gives "a", "2" and "null".
    for (const QJsonValue& element : value.toArray())
        texts.append(textForm(element));
    return texts;
}

QJsonObject requiredObject(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    if (!value.isObject())
        wrongKind(key, "an object");
    return value.toObject();
}

void checkOptionalDate(const QJsonObject& o, const QString& key)
{
    const QJsonValue value = o.value(key);
    // The parsed date is discarded; a number or a null passes because only strings are tested.
    if (value.isString() && !parseIsoDateTime(value.toString()))
        wrongKind(key, "an ISO-8601 date");
}

} // namespace korvane::auth_dto

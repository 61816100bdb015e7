/*
 * Turns decoded JSON answers into the domain's security types. Callers usually strip the `data`
 * envelope with unwrappedObject and hand the result to one reader; the session list reader takes
 * the raw body because it may be a bare array. The readers share small helpers that try two
 * spellings of a key, convert values to text or local time, and read counts. Nothing is kept
 * between calls.
 */
#include "features/security/data/security_answer_reader.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace korvane::security_answers {

namespace {

// The value under the first key, or under the second when the first is absent or null.
QJsonValue eitherKey(const QJsonObject& object, QLatin1String first, QLatin1String second)
{
    // Only absence or null leads to the second key. A value of the wrong type or an empty string
    // under the first key still wins, and the caller then treats it as it sees fit.
    const QJsonValue value = object.value(first);
    if (!value.isUndefined() && !value.isNull())
        return value;
    // No second spelling was given, so the absent or null value is returned as it is.
    if (second.isEmpty())
        return value;
    return object.value(second);
}

// The usual text form of a JSON value: a string as it is, a number or boolean written out.
QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below this bound fit a double exactly and convert to qint64 without loss,
        // so 42.0 becomes "42" with no exponent or decimals.
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        // Seventeen significant digits are enough to restore the same double, at the price of
        // longer text: 0.1 becomes "0.10000000000000001".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Both end in a null string, which callers see as empty text.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Yields a text only when something is left after trimming, so callers need not tell absent, null
// and blank apart. A number is accepted too: 42 reads as "42".
std::optional<QString> trimmedText(const QJsonObject& object, QLatin1String first, QLatin1String second = {})
{
    const QJsonValue value = eitherKey(object, first, second);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Only a non-empty string that parses as an ISO date counts; a numeric timestamp or unreadable
// text gives none rather than an error.
std::optional<QDateTime> localTime(const QJsonObject& object, QLatin1String first, QLatin1String second)
{
    const QJsonValue value = eitherKey(object, first, second);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseIsoDateTime(value.toString());
    if (!parsed)
        return std::nullopt;
    // ActiveSession holds its times in local time, so the conversion is done here once for all
    // three of them.
    return parsed->toLocalTime();
}

// A count: a number truncated to an integer, 0 when absent or null.
int countOf(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    // Text such as "3" is refused as well, not converted. The exception leaves through the public
    // reader that asked for the count.
    if (!value.isDouble())
        throw json::JsonFormatError(QStringLiteral("champ '%1' : nombre attendu").arg(key));
    // The range is limited while the value is still a double, because converting an out-of-range
    // double to int is undefined. For example -2.7 gives -2 and 3e10 gives 2147483647.
    const double truncated = std::trunc(value.toDouble());
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(truncated, lowest, highest));
}

} // namespace

// When `data` is an array or a plain value the whole body is returned, and the readers then look
// for their members beside it.
QJsonObject unwrappedObject(const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    const QJsonObject object = body.toObject();
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isObject())
        return data.toObject();
    return object;
}

// Here the camel case spelling is tried first, whereas session() prefers the one with underscores;
// this matters only when an answer carries both.
UserProfileInfo profile(const QJsonObject& object)
{
    UserProfileInfo info;
    info.userId = trimmedText(object, QLatin1String("userId"), QLatin1String("user_id"));
    info.avatarUrl = trimmedText(object, QLatin1String("avatarUrl"), QLatin1String("avatar_url"));
    info.locale = trimmedText(object, QLatin1String("locale"));
    info.timezone = trimmedText(object, QLatin1String("timezone"));
    info.phone = trimmedText(object, QLatin1String("phone"));
    info.bio = trimmedText(object, QLatin1String("bio"));
    const QJsonValue prefs = eitherKey(object, QLatin1String("notificationPrefs"), QLatin1String("notification_prefs"));
    if (prefs.isObject()) {
        const QJsonObject members = prefs.toObject();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            // A preference that is not a JSON boolean is left out instead of being given a
            // default.
            if (it.value().isBool())
                info.notificationPrefs.insert(it.key(), it.value().toBool());
        }
    }
    return info;
}

// Both values are kept untrimmed, and a missing one becomes an empty string, since the fields are
// not optional.
MfaEnrollment enrollment(const QJsonObject& object)
{
    MfaEnrollment result;
    result.secret = textOf(object.value(QLatin1String("secret")));
    result.otpauthUri = textOf(eitherKey(object, QLatin1String("otpauth_uri"), QLatin1String("otpauthUri")));
    return result;
}

// A missing id gives an empty one here; sessions() is where such entries are dropped.
ActiveSession session(const QJsonObject& object)
{
    ActiveSession result;
    result.id = textOf(object.value(QLatin1String("id")));
    result.device = trimmedText(object, QLatin1String("device"));
    result.ipAddress = trimmedText(object, QLatin1String("ip_address"), QLatin1String("ipAddress"));
    result.userAgent = trimmedText(object, QLatin1String("user_agent"), QLatin1String("userAgent"));
    result.issuedAt = localTime(object, QLatin1String("issued_at"), QLatin1String("issuedAt"));
    result.lastSeenAt = localTime(object, QLatin1String("last_seen_at"), QLatin1String("lastSeenAt"));
    result.expiresAt = localTime(object, QLatin1String("expires_at"), QLatin1String("expiresAt"));
    // Only the JSON value true counts: 1 or "true" leaves the session unmarked, so it is not
    // sorted first.
    result.current = object.value(QLatin1String("current")) == QJsonValue(true);
    return result;
}

// A body of any other shape gives an empty list, not an error.
QList<ActiveSession> sessions(const QJsonValue& body)
{
    QJsonArray array;
    if (body.isArray())
        array = body.toArray();
    else if (body.isObject() && body.toObject().value(QLatin1String("data")).isArray())
        array = body.toObject().value(QLatin1String("data")).toArray();
    QList<ActiveSession> result;
    // The const view keeps the loop from detaching the array.
    for (const QJsonValue& element : std::as_const(array)) {
        if (!element.isObject())
            continue;
        ActiveSession read = session(element.toObject());
        // Revocation addresses a session by its id and the display order falls back on it, so an
        // entry without one is of no use.
        if (!read.id.isEmpty())
            result.append(std::move(read));
    }
    return result;
}

// The two members are read independently: `low` is taken from the service and not derived from the
// count.
RecoveryCodesStatus recoveryStatus(const QJsonObject& object)
{
    RecoveryCodesStatus status;
    status.remaining = countOf(object, QLatin1String("remaining"));
    status.low = object.value(QLatin1String("low")) == QJsonValue(true);
    return status;
}

QStringList recoveryCodes(const QJsonObject& object)
{
    QStringList codes;
    const QJsonValue list = object.value(QLatin1String("codes"));
    if (!list.isArray())
        return codes;
    const QJsonArray array = list.toArray();
    for (const QJsonValue& element : array) {
        // Other elements are skipped, so the result may be shorter than the array received.
        if (element.isString())
            codes.append(element.toString());
    }
    return codes;
}

bool mfaEnabled(const QJsonObject& object)
{
    return object.value(QLatin1String("enabled")) == QJsonValue(true);
}

int revokedCount(const QJsonObject& object)
{
    return countOf(object, QLatin1String("revoked"));
}

} // namespace korvane::security_answers

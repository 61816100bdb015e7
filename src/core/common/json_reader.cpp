/*
 * Reads typed values out of JSON objects and unwraps response bodies. The optional readers test
 * the type of the value and answer nullopt on a mismatch; the fallback and require readers are
 * built on them, so they accept the same values and differ only in what a miss does. The unwrap
 * functions work on a whole body, before its fields are read.
 */
#include "core/common/json_reader.h"

#include "core/common/iso_date.h"

#include <QVariant>

#include <cmath>

namespace korvane::json {

// The text is kept as UTF-8 in the base class, and message() converts it back, so accented
// characters survive the round trip.
JsonFormatError::JsonFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString JsonFormatError::message() const { return QString::fromStdString(what()); }

namespace {

// An absent key yields an undefined value, which fails every type test below just as null does.
// That is why the readers need no separate check for presence.
QJsonValue valueOf(const QJsonObject& o, QStringView key) { return o.value(key); }

// Being noreturn, it lets the require readers dereference their optional right after the call. The
// message names the key and the expected type, not the value found.
[[noreturn]] void fail(QStringView key, const char* expected)
{
    throw JsonFormatError(QStringLiteral("champ '%1' : %2 attendu").arg(key, QLatin1String(expected)));
}

std::optional<qint64> integerOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    // A number held as an integer is returned as it is; going through double would round large
    // ones, since a double holds every integer only up to 2^53.
    const QVariant raw = v.toVariant();
    if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int)
        return raw.toLongLong();
    const double d = v.toDouble();
    // The limit lies just below 2^53 (about 9.007e15), so an accepted double stands for exactly
    // one integer. 42.0 gives 42, while 1.5 gives nullopt.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(d);
}

} // namespace

std::optional<QString> optString(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> optNonEmptyString(const QJsonObject& o, QStringView key)
{
    auto s = optString(o, key);
    if (!s || s->isEmpty())
        return std::nullopt;
    return s;
}

// The fallback replaces an absent or mistyped value only; an empty text that is present is
// returned as empty.
QString string(const QJsonObject& o, QStringView key, const QString& fallback)
{
    return optString(o, key).value_or(fallback);
}

QString requireString(const QJsonObject& o, QStringView key)
{
    auto s = optString(o, key);
    if (!s)
        fail(key, "texte");
    return *s;
}

std::optional<qint64> optInt64(const QJsonObject& o, QStringView key) { return integerOf(valueOf(o, key)); }

qint64 int64(const QJsonObject& o, QStringView key, qint64 fallback) { return optInt64(o, key).value_or(fallback); }

qint64 requireInt64(const QJsonObject& o, QStringView key)
{
    auto i = optInt64(o, key);
    if (!i)
        fail(key, "entier");
    return *i;
}

std::optional<qint64> optInt64Lenient(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (v.isString()) {
        bool ok = false;
        // Text may use the full 64-bit range, with blanks around it: " 42 " gives 42. Empty text,
        // "1.5" or a number that overflows clears ok and gives nullopt.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(i) : std::nullopt;
    }
    return integerOf(v);
}

std::optional<double> optDouble(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> truncatedInt64(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const QVariant raw = v.toVariant();
    if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int)
        return raw.toLongLong();
    // Truncation goes toward zero, so -1.7 gives -1 where floor would give -2.
    const double d = std::trunc(v.toDouble());
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 is a valid qint64 but 2^63 is one too many. Casting a
    // double outside the range is undefined behaviour, so this test must come before the cast.
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<qint64> optTruncatedInt64(const QJsonObject& o, QStringView key)
{
    return truncatedInt64(valueOf(o, key));
}

// Only JSON true and false count; 0, 1 and "true" give nullopt.
std::optional<bool> optBool(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

bool boolean(const QJsonObject& o, QStringView key, bool fallback) { return optBool(o, key).value_or(fallback); }

bool requireBool(const QJsonObject& o, QStringView key)
{
    auto b = optBool(o, key);
    if (!b)
        fail(key, "booleen");
    return *b;
}

std::optional<QJsonArray> optArray(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

std::optional<QJsonObject> optObject(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = valueOf(o, key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

QJsonObject requireObject(const QJsonObject& o, QStringView key)
{
    auto obj = optObject(o, key);
    if (!obj)
        fail(key, "objet");
    return *obj;
}

// Wrong type and unparsable text both end as nullopt, so requireDate reports them with the same
// message as a missing key.
std::optional<QDateTime> optDate(const QJsonObject& o, QStringView key)
{
    auto s = optString(o, key);
    if (!s)
        return std::nullopt;
    return parseIsoDateTime(*s);
}

QDateTime requireDate(const QJsonObject& o, QStringView key)
{
    auto d = optDate(o, key);
    if (!d)
        fail(key, "date ISO-8601");
    return *d;
}

QJsonValue unwrapData(const QJsonValue& body)
{
    if (body.isObject()) {
        const QJsonObject o = body.toObject();
        // Presence of the key decides, not its type: {"data": null} yields null, which
        // unwrapDataObject and unwrapDataList then refuse.
        if (o.contains(u"data"))
            return o.value(u"data");
    }
    return body;
}

QJsonObject unwrapDataObject(const QJsonValue& body)
{
    const QJsonValue payload = unwrapData(body);
    if (!payload.isObject())
        throw JsonFormatError(QStringLiteral("reponse : objet attendu"));
    return payload.toObject();
}

QJsonObject unwrapDataObjectOrEmpty(const QJsonValue& body)
{
    if (body.isUndefined() || body.isNull())
        return {};
    if (!body.isObject())
        throw JsonFormatError(QStringLiteral("reponse : objet attendu"));
    const QJsonObject o = body.toObject();
    const QJsonValue data = o.value(u"data");
    // Unlike unwrapData, a "data" that is null or a list does not hide the body: {"data": null,
    // "count": 2} returns the whole object, so "count" stays readable.
    return data.isObject() ? data.toObject() : o;
}

QJsonArray unwrapDataList(const QJsonValue& body)
{
    const QJsonValue payload = unwrapData(body);
    if (payload.isArray())
        return payload.toArray();
    // toObject() on a value that is no object gives an empty one, so "items" is then undefined and
    // the throw below covers that case too. As unwrapData falls back to the body, a bare {"items":
    // [...]} is accepted as well.
    const QJsonValue items = payload.toObject().value(u"items");
    if (!items.isArray())
        throw JsonFormatError(QStringLiteral("reponse : liste attendue"));
    return items.toArray();
}

} // namespace korvane::json

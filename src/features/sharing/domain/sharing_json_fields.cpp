/*
 * Reads single members of a sharing object, telling an absent value from a mistyped one. Texts,
 * flags and numbers throw through one helper that names the member, while dates never throw for a
 * wrong type.
 */
#include "features/sharing/domain/sharing_json_fields.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane::sharing_json {

namespace {

// Marked noreturn because the readers go straight on to use the value after calling it.
[[noreturn]] void throwWrongKind(QStringView key, const char* expected)
{
    throw json::JsonFormatError(QStringLiteral("membre \"%1\" : %2 attendu").arg(key, QLatin1String(expected)));
}

} // namespace

std::optional<QString> text(const QJsonObject& o, QStringView key)
{
    const QJsonValue value = o.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throwWrongKind(key, "texte");
    return value.toString();
}

std::optional<bool> flag(const QJsonObject& o, QStringView key)
{
    const QJsonValue value = o.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throwWrongKind(key, "booleen");
    return value.toBool();
}

std::optional<qint64> whole(const QJsonObject& o, QStringView key)
{
    const QJsonValue value = o.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // 12.9 gives 12 and -3.7 gives -3. Absent and null were handled above, so an empty result here
    // means the value could not be read as a number.
    const std::optional<qint64> number = json::truncatedInt64(value);
    if (!number)
        throwWrongKind(key, "nombre");
    return number;
}

std::optional<QDateTime> date(const QJsonObject& o, QStringView key)
{
    // A number, such as a timestamp in seconds, gives none, so an unreadable date does not reject
    // the share.
    const QJsonValue value = o.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

} // namespace korvane::sharing_json

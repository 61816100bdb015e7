#include "features/collaboration/data/collaboration_json.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

namespace korvane::collaboration_json {

namespace {

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

[[noreturn]] void wrongType(QStringView key, const char* expected)
{
    throw json::JsonFormatError(QStringLiteral("champ '%1' : %2 attendu").arg(key, QLatin1String(expected)));
}

} // namespace

QString textOrEmpty(const QJsonObject& object, QStringView key)
{
    return optionalText(object, key).value_or(QString());
}

std::optional<QString> optionalText(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "texte");
    return value.toString();
}

std::optional<QDateTime> optionalInstant(const QJsonObject& object, QStringView key)
{
    const std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

qint64 truncatedNumber(const QJsonObject& object, QStringView key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fallback;
    const std::optional<qint64> number = json::truncatedInt64(value);
    if (!number)
        wrongType(key, "nombre");
    return *number;
}

bool flag(const QJsonObject& object, QStringView key, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fallback;
    if (!value.isBool())
        wrongType(key, "booleen");
    return value.toBool();
}

QJsonObject bodyObject(const QJsonValue& body)
{
    return body.isObject() ? body.toObject() : QJsonObject();
}

QJsonArray dataList(const QJsonObject& body)
{
    const QJsonValue data = body.value(u"data");
    return data.isArray() ? data.toArray() : QJsonArray();
}

QList<QJsonObject> dataObjects(const QJsonObject& body, qsizetype limit)
{
    QList<QJsonObject> objects;
    for (const QJsonValue& element : dataList(body)) {
        if (objects.size() >= limit)
            break;
        if (element.isObject())
            objects.append(element.toObject());
    }
    return objects;
}

std::optional<qint64> countOf(const QJsonValue& value)
{
    return json::truncatedInt64(value);
}

} // namespace korvane::collaboration_json

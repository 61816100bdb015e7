/*
 * Checks an HTTP answer for emptiness, then for being a JSON object, and hands on the object the
 * auth parsers read.
 */
#include "features/auth/data/auth_response_reader.h"

#include "core/common/json_reader.h"
#include "services/network/http_response.h"


namespace korvane {

QJsonObject unwrapAuthAnswer(const HttpResponse& response, const char* emptyMessage)
{
    // A non-blank body whose parsed value is null gets the empty message too.
    if (response.body.trimmed().isEmpty() || response.data.isNull())
        throw json::JsonFormatError(QString::fromUtf8(emptyMessage));
    if (!response.data.isObject())
        throw json::JsonFormatError(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : body;
}

} // namespace korvane

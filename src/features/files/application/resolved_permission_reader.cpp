/*
 * Fetches the resolved permission of one item and turns the JSON answer into an
 * ItemPermissionLoaded. The coroutine awaits the GET, then a reader tells a missing value, which
 * means no right, from a malformed one, which throws.
 */
#include "features/files/application/resolved_permission_reader.h"

#include "core/common/clock.h"
#include "features/files/domain/permission_rules.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "shared_models/api_routes.h"

#include <QJsonObject>
#include <QJsonValue>

namespace korvane {

namespace {

// Absent and null both give none; another non-text value throws, so a wrong type is not taken for
// a missing right.
std::optional<QString> optionalText(const QJsonObject& fields, QStringView key)
{
    const QJsonValue value = fields.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw InvalidPermissionAnswer(QStringLiteral("\"%1\" n'est pas un texte").arg(key).toStdString());
    return value.toString();
}

ItemPermissionLoaded readResolvedPermission(const HttpResponse& response, const QDateTime& now)
{
    QJsonObject fields;
    // Text that yielded no data is unreadable, while a blank body passes and ends as no right.
    if (response.data.isUndefined() && !response.body.trimmed().isEmpty())
        throw InvalidPermissionAnswer("reponse de permission illisible");
    if (!response.data.isUndefined() && !response.data.isNull()) {
        if (!response.data.isObject())
            throw InvalidPermissionAnswer("reponse de permission illisible");
        fields = response.data.toObject();
        // The fields may sit at the top level or inside a "data" object; the inner object wins
        // when present.
        if (const QJsonValue data = fields.value(u"data"); data.isObject())
            fields = data.toObject();
    }
    ItemPermissionLoaded loaded;
    const std::optional<QString> effective = optionalText(fields, u"effectivePermission");
    // Blank text counts as no right and is not passed to the conversion.
    if (effective && !effective->trimmed().isEmpty())
        loaded.permission = sharePermissionFromServer(*effective);
    loaded.inheritedFromAncestorId = optionalText(fields, u"inheritedFromAncestorId");
    loaded.fetchedAt = now;
    return loaded;
}

} // namespace

QCoro::Task<ItemPermissionLoaded> fetchResolvedPermission(
    HttpClient& client, const Clock& clock, QString driveId, QString itemId)
{
    const QString path = ApiRoutes::resolvedPermission(driveId, itemId);
    const HttpResponse response = co_await client.get(path);
    co_return readResolvedPermission(response, clock.nowUtc());
}

} // namespace korvane

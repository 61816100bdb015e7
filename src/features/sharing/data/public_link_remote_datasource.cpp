#include "features/sharing/data/public_link_remote_datasource.h"

#include "core/network/http_client.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonObject>
#include <QUuid>

namespace korvane {

namespace {

QJsonObject unwrap(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

std::optional<PublicLink> linkFromJson(const QJsonObject& object)
{
    const QJsonValue token = object.value(u"token");
    if (token.isNull() || token.isUndefined())
        return std::nullopt;
    PublicLink link { token.toString(), std::nullopt };
    const QJsonValue url = object.value(u"url");
    if (url.isString())
        link.url = url.toString().trimmed();
    return link;
}

} // namespace

PublicLinkRemoteDatasource::PublicLinkRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<std::optional<PublicLink>> PublicLinkRemoteDatasource::get(QString driveId, QString itemId)
{
    std::optional<HttpResponse> response;
    try {
        HttpResponse answer = co_await m_client.get(ApiRoutes::publicLink(driveId, itemId));
        response = std::move(answer);
    } catch (const NotFoundFailure&) {
        co_return std::nullopt;
    }
    co_return linkFromJson(unwrap(*response));
}

QCoro::Task<PublicLink> PublicLinkRemoteDatasource::create(QString driveId, QString itemId)
{
    const QJsonObject body { { QStringLiteral("allowWatermark"), false }, { QStringLiteral("allowComment"), false },
        { QStringLiteral("requireAuthentication"), false }, { QStringLiteral("disableDownload"), false } };
    RequestOptions options;
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    const HttpResponse response
        = co_await m_client.post(ApiRoutes::publicLink(driveId, itemId), RequestBody::json(body), {}, options);
    const std::optional<PublicLink> link = linkFromJson(unwrap(response));
    if (!link)
        throw UnknownFailure(QStringLiteral("Lien public sans jeton"));
    co_return *link;
}

QCoro::Task<> PublicLinkRemoteDatasource::revoke(QString driveId, QString itemId)
{
    const HttpResponse response = co_await m_client.del(ApiRoutes::publicLink(driveId, itemId));
    Q_UNUSED(response);
}

} // namespace korvane

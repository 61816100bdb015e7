#include "features/sharing/data/public_link_remote_datasource.h"

#include "core/network/http_client.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonObject>
#include <QUuid>

namespace korvane {

namespace {

QJsonObject unwrapLinkBody(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

std::optional<PublicLink> linkFromBody(const QJsonObject& object)
{
    const QJsonValue token = object.value(u"token");
    if (token.isNull() || token.isUndefined())
        return std::nullopt;
    return PublicLink::fromJson(object);
}

PublicLink requireLinkFromBody(const QJsonObject& object)
{
    std::optional<PublicLink> link = linkFromBody(object);
    if (!link)
        throw UnknownFailure(QStringLiteral("Lien public sans jeton"));
    return *link;
}

QString linkUtcText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

PublicLinkRemoteDatasource::PublicLinkRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QJsonObject PublicLinkRemoteDatasource::creationBody(const PublicLinkCreation& settings)
{
    QJsonObject body;
    if (settings.password)
        body.insert(QStringLiteral("password"), *settings.password);
    if (settings.maxDownloads)
        body.insert(QStringLiteral("maxDownloads"), *settings.maxDownloads);
    if (settings.expiresAt)
        body.insert(QStringLiteral("expiresAt"), linkUtcText(*settings.expiresAt));
    body.insert(QStringLiteral("allowWatermark"), settings.allowWatermark);
    body.insert(QStringLiteral("allowComment"), settings.allowComment);
    body.insert(QStringLiteral("requireAuthentication"), settings.requireAuthentication);
    body.insert(QStringLiteral("disableDownload"), settings.disableDownload);
    if (settings.permission)
        body.insert(QStringLiteral("permission"), *settings.permission);
    return body;
}

QJsonObject PublicLinkRemoteDatasource::changeBody(const PublicLinkChange& change)
{
    QJsonObject body;
    if (change.removePassword)
        body.insert(QStringLiteral("removePassword"), true);
    else if (change.password)
        body.insert(QStringLiteral("password"), *change.password);
    if (change.removeMaxDownloads)
        body.insert(QStringLiteral("removeMaxDownloads"), true);
    else if (change.maxDownloads)
        body.insert(QStringLiteral("maxDownloads"), *change.maxDownloads);
    if (change.removeExpiresAt)
        body.insert(QStringLiteral("removeExpiresAt"), true);
    else if (change.expiresAt)
        body.insert(QStringLiteral("expiresAt"), linkUtcText(*change.expiresAt));
    if (change.allowWatermark)
        body.insert(QStringLiteral("allowWatermark"), *change.allowWatermark);
    if (change.allowComment)
        body.insert(QStringLiteral("allowComment"), *change.allowComment);
    if (change.requireAuthentication)
        body.insert(QStringLiteral("requireAuthentication"), *change.requireAuthentication);
    if (change.disableDownload)
        body.insert(QStringLiteral("disableDownload"), *change.disableDownload);
    if (change.permission)
        body.insert(QStringLiteral("permission"), *change.permission);
    return body;
}

QCoro::Task<std::optional<PublicLink>> PublicLinkRemoteDatasource::get(QString driveId, QString itemId)
{
    std::optional<HttpResponse> response;
    try {
        QCoro::Task<HttpResponse> exchange = m_client.get(ApiRoutes::publicLink(driveId, itemId));
        HttpResponse answer = co_await std::move(exchange);
        response = std::move(answer);
    } catch (const NotFoundFailure&) {
        co_return std::nullopt;
    }
    co_return linkFromBody(unwrapLinkBody(*response));
}

QCoro::Task<PublicLink> PublicLinkRemoteDatasource::create(QString driveId, QString itemId)
{
    const PublicLinkCreation defaults {};
    PublicLink link = co_await create(std::move(driveId), std::move(itemId), defaults);
    co_return link;
}

QCoro::Task<PublicLink> PublicLinkRemoteDatasource::create(QString driveId, QString itemId, PublicLinkCreation settings)
{
    RequestOptions options;
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::publicLink(driveId, itemId), RequestBody::json(creationBody(settings)), {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return requireLinkFromBody(unwrapLinkBody(response));
}

QCoro::Task<PublicLink> PublicLinkRemoteDatasource::update(QString driveId, QString itemId, PublicLinkChange change)
{
    QCoro::Task<HttpResponse> exchange
        = m_client.patch(ApiRoutes::publicLink(driveId, itemId), RequestBody::json(changeBody(change)));
    const HttpResponse response = co_await std::move(exchange);
    co_return requireLinkFromBody(unwrapLinkBody(response));
}

QCoro::Task<> PublicLinkRemoteDatasource::revoke(QString driveId, QString itemId)
{
    QCoro::Task<HttpResponse> exchange = m_client.del(ApiRoutes::publicLink(driveId, itemId));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

} // namespace korvane

/*
 * Reads, creates, changes and revokes the public link of a drive item, all on one route built from
 * the drive and item ids and told apart by the HTTP verb. Settings are first written as ordered
 * JSON text by creationBody or changeBody, then sent as ready bytes so that the member order
 * survives. Answers are unwrapped from an optional "data" object and turned into a PublicLink; a
 * missing token means no link for a read, but an error after a creation or a change.
 */
#include "features/sharing/data/public_link_remote_datasource.h"

#include "services/network/http_client.h"
#include "services/network/request_body.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonObject>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

QJsonObject unwrapLinkBody(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// The token decides whether there is a link: missing or null gives none. Any other value, even an
// empty text, goes on to PublicLink::fromJson.
std::optional<PublicLink> linkFromBody(const QJsonObject& object)
{
    const QJsonValue token = object.value(u"token");
    if (token.isNull() || token.isUndefined())
        return std::nullopt;
    return PublicLink::fromJson(object);
}

// For create and update, where an answer without a link cannot be a success; get uses linkFromBody
// directly because there it is a normal result.
PublicLink requireLinkFromBody(const QJsonObject& object)
{
    std::optional<PublicLink> link = linkFromBody(object);
    if (!link)
        throw UnknownFailure(QStringLiteral("Lien public sans jeton"));
    return *link;
}

// Converts to UTC before formatting, so the text ends in "Z" whatever zone the time was given in:
// 14:30 at +02:00 is written as 12:30:00.000Z.
std::string linkUtcText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The service reads the members in a fixed order, which QJsonObject would sort.
using LinkBody = nlohmann::ordered_json;

// Compact text on one line, with accented letters kept as UTF-8. The replace handler puts a
// substitution character in place of invalid UTF-8, where the default one would throw.
QByteArray linkBodyText(const LinkBody& body)
{
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

RequestBody linkJsonBody(QByteArray text)
{
    return RequestBody::bytes(std::move(text), QByteArrayLiteral("application/json"));
}

} // namespace

PublicLinkRemoteDatasource::PublicLinkRemoteDatasource(HttpClient& client, UuidGenerator uuids)
    : m_client(client)
    , m_uuids(std::move(uuids))
{
}

// An empty generator is allowed and falls back to a random UUID, written without braces.
QString PublicLinkRemoteDatasource::newIdempotencyKey() const
{
    return m_uuids ? m_uuids() : QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The order of the statements is the order of the members sent, so a new setting must be inserted
// at its proper place. The four flags are plain booleans and go out even when false; with default
// settings they are the whole body.
QByteArray PublicLinkRemoteDatasource::creationBody(const PublicLinkCreation& settings)
{
    LinkBody body = LinkBody::object();
    if (settings.password)
        body["password"] = settings.password->toStdString();
    if (settings.maxDownloads)
        body["maxDownloads"] = *settings.maxDownloads;
    if (settings.expiresAt)
        body["expiresAt"] = linkUtcText(*settings.expiresAt);
    body["allowWatermark"] = settings.allowWatermark;
    body["allowComment"] = settings.allowComment;
    body["requireAuthentication"] = settings.requireAuthentication;
    body["disableDownload"] = settings.disableDownload;
    if (settings.permission)
        body["permission"] = settings.permission->toStdString();
    return linkBodyText(body);
}

// Statement order matters here as in creationBody. With removePassword set and a password given,
// the body holds "removePassword":true alone; a change with nothing set gives {}.
QByteArray PublicLinkRemoteDatasource::changeBody(const PublicLinkChange& change)
{
    LinkBody body = LinkBody::object();
    if (change.removePassword)
        body["removePassword"] = true;
    else if (change.password)
        body["password"] = change.password->toStdString();
    if (change.removeMaxDownloads)
        body["removeMaxDownloads"] = true;
    else if (change.maxDownloads)
        body["maxDownloads"] = *change.maxDownloads;
    if (change.removeExpiresAt)
        body["removeExpiresAt"] = true;
    else if (change.expiresAt)
        body["expiresAt"] = linkUtcText(*change.expiresAt);
    // From here on the tests ask whether a value is set, not whether it is true: an option holding
    // false is sent as false, which is how a flag gets switched off.
    if (change.allowWatermark)
        body["allowWatermark"] = *change.allowWatermark;
    if (change.allowComment)
        body["allowComment"] = *change.allowComment;
    if (change.requireAuthentication)
        body["requireAuthentication"] = *change.requireAuthentication;
    if (change.disableDownload)
        body["disableDownload"] = *change.disableDownload;
    if (change.permission)
        body["permission"] = change.permission->toStdString();
    return linkBodyText(body);
}

QCoro::Task<std::optional<PublicLink>> PublicLinkRemoteDatasource::get(QString driveId, QString itemId)
{
    // Held outside the try so that the block covers the request alone: a 404 becomes "no link",
    // other failures reach the caller, and so does an error in reading the body. Past the catch
    // the response is always set.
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
    // Goes through the full overload, so this request carries an idempotency key too.
    PublicLink link = co_await create(std::move(driveId), std::move(itemId), defaults);
    co_return link;
}

QCoro::Task<PublicLink> PublicLinkRemoteDatasource::create(QString driveId, QString itemId, PublicLinkCreation settings)
{
    RequestOptions options;
    // The key is made once per call: calling create again after a failure sends a new key, which
    // the service can't match to the first attempt.
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), newIdempotencyKey().toUtf8());
    const QString path = ApiRoutes::publicLink(driveId, itemId);
    const RequestBody body = linkJsonBody(creationBody(settings));
    QCoro::Task<HttpResponse> exchange = m_client.post(path, body, {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return requireLinkFromBody(unwrapLinkBody(response));
}

// Sends the changed settings alone and returns the link as the service then describes it. No
// idempotency key goes with it.
QCoro::Task<PublicLink> PublicLinkRemoteDatasource::update(QString driveId, QString itemId, PublicLinkChange change)
{
    const QString path = ApiRoutes::publicLink(driveId, itemId);
    const RequestBody body = linkJsonBody(changeBody(change));
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, body);
    const HttpResponse response = co_await std::move(exchange);
    co_return requireLinkFromBody(unwrapLinkBody(response));
}

// A 404 is not caught here as it is in get, so it reaches the caller as a failure.
QCoro::Task<> PublicLinkRemoteDatasource::revoke(QString driveId, QString itemId)
{
    QCoro::Task<HttpResponse> exchange = m_client.del(ApiRoutes::publicLink(driveId, itemId));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

} // namespace korvane

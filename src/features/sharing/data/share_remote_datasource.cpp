/*
 * Turns sharing actions into HTTP requests and the JSON answers into domain values. Each call
 * takes its path from ApiRoutes, awaits one exchange on the shared client (the listing awaits one
 * per page) and either parses the answer or drops it when only completion matters. Bodies with
 * several members go through ordered JSON, so the order of the assignments in a method is the
 * order on the wire. The helpers at the top accept answers with or without a "data" wrapper.
 * Arguments are taken by value because a coroutine outlives the statement that called it, and its
 * frame must own what it reads after a suspension.
 */
#include "features/sharing/data/share_remote_datasource.h"

#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "core/common/json_reader.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"
#include "shared_models/unreadable_answer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using ShareBody = nlohmann::ordered_json;

// The service reads the members in a fixed order, which QJsonObject would sort.
RequestBody shareJsonBody(const ShareBody& body)
{
    // Compact output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD in place
    // of invalid bytes, where the default handler would throw while the body is built.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return RequestBody::bytes(QByteArray::fromStdString(text), QByteArrayLiteral("application/json"));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Converts before formatting, so the text ends in "Z" whatever zone the caller used: 14:00 at
// +02:00 is sent as 12:00:00.000Z.
QString utcIso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Takes the share from "data" when that is an object, else from the body itself. An answer that is
// not an object gives an empty one, and Share::fromJson then decides what to do with it.
QJsonObject shareBodyObject(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// Reads three shapes: "data" as the array of created shares, "data" as an object holding
// "succeeded" and "failed", or those two members at the top level. When "data" is an array the
// container is still the body, so a "failed" beside it is read too.
BatchShareResult batchResultOf(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    const QJsonObject container = data.isObject() ? data.toObject() : body;
    QJsonArray succeeded;
    if (data.isArray())
        succeeded = data.toArray();
    else if (container.value(u"succeeded").isArray())
        succeeded = container.value(u"succeeded").toArray();
    BatchShareResult result;
    // Entries that are not objects are skipped, so the result can hold fewer entries than the
    // answer did.
    for (const QJsonValue& share : succeeded) {
        if (share.isObject())
            result.succeeded.append(Share::fromJson(share.toObject()));
    }
    const QJsonValue failed = container.value(u"failed");
    // A missing or non-array "failed" converts to an empty array, which means no failures.
    for (const QJsonValue& failure : failed.toArray()) {
        if (failure.isObject())
            result.failed.append(BatchShareFailure::fromJson(failure.toObject()));
    }
    return result;
}

} // namespace

// Keeps a reference to the client, which must outlive this object. The coroutines below use both
// members after suspending, so this object must also outlive every call still running.
ShareRemoteDatasource::ShareRemoteDatasource(HttpClient& client, UuidGenerator uuids)
    : m_client(client)
    , m_uuids(std::move(uuids))
{
}

// Called once per creating call, just before the request is built. Two calls with the same
// arguments therefore carry different keys and count as two separate requests.
QString ShareRemoteDatasource::newIdempotencyKey() const
{
    return m_uuids ? m_uuids() : QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<QList<Share>> ShareRemoteDatasource::list(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::shares(driveId, itemId);
    QList<Share> shares;
    // Page numbers start at 1. With 100 shares per page and 50 pages, both bounds meet at 5000
    // shares.
    for (int page = 1; page <= kMaxPages; ++page) {
        QueryParams query;
        query.add(QStringLiteral("page"), QString::number(page));
        query.add(QStringLiteral("size"), QString::number(kPageSize));
        const HttpResponse response = co_await m_client.get(path, query);
        const QJsonObject body = response.data.toObject();
        const QJsonValue data = body.value(u"data");
        // An answer without a "data" array counts as an empty page: the loop ends below and the
        // shares already read are returned.
        const QJsonArray items = data.isArray() ? data.toArray() : QJsonArray();
        for (const QJsonValue& item : items) {
            // Pages longer than asked for count against the same bound as more pages.
            if (shares.size() == kMaxShares)
                break;
            if (item.isObject()) {
                Share share = readingAnswer([&] { return Share::fromJson(item.toObject()); });
                shares.append(std::move(share));
            }
        }
        // The break above leaves only the loop over the items; this one stops the paging, so no
        // further page is requested once the bound is reached.
        if (shares.size() == kMaxShares)
            break;
        const QJsonValue pagination = body.value(u"pagination");
        const QJsonValue totalPages = pagination.toObject().value(u"totalPages");
        // Without a readable page count this page is taken as the last. With totalPages 3, pages 1
        // and 2 go on and page 3 stops. The count is compared as a double, so a huge value needs
        // no narrowing to int. The emptiness test looks at the raw items, so a page holding only
        // skipped entries does not end the listing.
        if (items.isEmpty() || !pagination.isObject() || !totalPages.isDouble() || page >= totalPages.toDouble())
            break;
    }
    co_return shares;
}

// The preset is derived from the permission, so the two members cannot disagree. Keep the order of
// the assignments when adding a member: here the recipient's id comes before its type, the reverse
// of the batch and deny bodies.
QCoro::Task<Share> ShareRemoteDatasource::grant(QString driveId, QString itemId, SharePermission permission,
    QString principalId, SharePrincipalType principalType, QString recipientName, std::optional<QString> note,
    bool disableDownload)
{
    ShareBody body;
    body["recipientId"] = utf8(principalId);
    body["recipientType"] = utf8(SharePrincipalTypeMapping::toServer(principalType));
    body["permission"] = utf8(SharePermissionMapping::toServer(permission));
    body["preset"] = utf8(SharePresetMapping::toServer(SharePresetMapping::ofPermission(permission)));
    body["inheritance"] = true;
    body["disableDownload"] = disableDownload;
    // Left out only when no note was given; an empty note is still sent, as "".
    if (note)
        body["note"] = utf8(*note);
    body["recipientName"] = utf8(recipientName);
    RequestOptions options;
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), newIdempotencyKey().toUtf8());
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::shares(driveId, itemId), shareJsonBody(body), {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return Share::fromJson(shareBodyObject(response));
}

// Sends one request for all recipients, with one permission, one note and one key. The preset in
// the body comes from that permission; the preset a recipient carries is not read. Some recipients
// can fail while others succeed, so the caller must look at both lists of the result.
QCoro::Task<BatchShareResult> ShareRemoteDatasource::createSharesBatch(QString driveId, QString itemId,
    SharePermission permission, QList<BatchShareRecipient> recipients, std::optional<QString> note,
    bool disableDownload)
{
    // Starts as an array because a default value is null: without recipients the body then holds
    // [] and not null.
    ShareBody list = ShareBody::array();
    for (const BatchShareRecipient& recipient : recipients) {
        ShareBody entry;
        entry["recipientType"] = utf8(SharePrincipalTypeMapping::toServer(recipient.principalType));
        entry["recipientId"] = utf8(recipient.principalId);
        entry["recipientName"] = utf8(recipient.name);
        list.push_back(std::move(entry));
    }
    ShareBody body;
    body["recipients"] = std::move(list);
    body["permission"] = utf8(SharePermissionMapping::toServer(permission));
    body["preset"] = utf8(SharePresetMapping::toServer(SharePresetMapping::ofPermission(permission)));
    body["inheritance"] = true;
    body["disableDownload"] = disableDownload;
    if (note)
        body["note"] = utf8(*note);
    RequestOptions options;
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), newIdempotencyKey().toUtf8());
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::sharesBatch(driveId, itemId), shareJsonBody(body), {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return batchResultOf(response);
}

QCoro::Task<> ShareRemoteDatasource::update(QString driveId, QString itemId, QString shareId,
    std::optional<SharePermission> permission, std::optional<QDateTime> expiresAt,
    std::optional<bool> disableDownload, std::optional<QString> note)
{
    // Starts as an object so that a call with no optional set sends {} and not null.
    ShareBody body = ShareBody::object();
    if (permission)
        body["permission"] = utf8(SharePermissionMapping::toServer(*permission));
    if (expiresAt)
        body["expiresAt"] = utf8(utcIso(*expiresAt));
    if (disableDownload)
        body["disableDownload"] = *disableDownload;
    if (note)
        body["note"] = utf8(*note);
    QCoro::Task<HttpResponse> exchange
        = m_client.patch(ApiRoutes::share(driveId, itemId, shareId), shareJsonBody(body));
    // The answer's content is not used, but awaiting it is what carries a failure to the caller
    // and keeps the task open until the service has answered.
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

// Completes once the service has answered. Nothing is returned, so a caller that shows the shares
// must drop the entry itself or list again.
QCoro::Task<> ShareRemoteDatasource::revoke(QString driveId, QString itemId, QString shareId)
{
    QCoro::Task<HttpResponse> exchange = m_client.del(ApiRoutes::share(driveId, itemId, shareId));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

// The body carries no permission or preset, only who is denied and that the rule is inherited. The
// answer is read as an ordinary Share.
QCoro::Task<Share> ShareRemoteDatasource::createDenyRule(
    QString driveId, QString itemId, QString principalId, SharePrincipalType principalType)
{
    ShareBody body;
    body["recipientType"] = utf8(SharePrincipalTypeMapping::toServer(principalType));
    body["recipientId"] = utf8(principalId);
    body["inheritance"] = true;
    RequestOptions options;
    options.setHeader(QByteArrayLiteral("Idempotency-Key"), newIdempotencyKey().toUtf8());
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::shareDeny(driveId, itemId), shareJsonBody(body), {}, options);
    const HttpResponse response = co_await std::move(exchange);
    co_return Share::fromJson(shareBodyObject(response));
}

QCoro::Task<QList<Recipient>> ShareRemoteDatasource::searchRecipients(QString q)
{
    QueryParams query;
    query.add(QStringLiteral("q"), q);
    query.add(QStringLiteral("limit"), QString::number(kSearchLimit));
    QCoro::Task<HttpResponse> exchange = m_client.get(ApiRoutes::recipientsSearch(), query);
    const HttpResponse response = co_await std::move(exchange);
    QJsonArray results;
    // Accepts a bare array or one under "data"; any other shape leaves the results empty and so
    // gives no suggestions.
    if (response.data.isArray())
        results = response.data.toArray();
    else if (response.data.toObject().value(u"data").isArray())
        results = response.data.toObject().value(u"data").toArray();
    QList<Recipient> recipients;
    for (const QJsonValue& result : results) {
        // Stricter than the listing, which skips such entries. This test also runs before the
        // bound: after ten recipients, an eleventh entry that is not an object throws, while one
        // that is an object just ends the loop.
        if (!result.isObject())
            throw json::JsonFormatError(QStringLiteral("destinataire : objet attendu"));
        // Each suggestion becomes a row of widgets: a service that answers more than it
        // was asked for cannot make the dialog build thousands.
        if (recipients.size() == kSearchLimit)
            break;
        recipients.append(Recipient::fromJson(result.toObject()));
    }
    co_return recipients;
}

QCoro::Task<> ShareRemoteDatasource::transferOwnership(QString driveId, QString itemId, QString newOwnerUserId)
{
    // A single member has no order to keep, so the sorting QJsonObject is enough here.
    const QJsonObject body { { QStringLiteral("newOwnerUserId"), newOwnerUserId } };
    QCoro::Task<HttpResponse> exchange
        = m_client.post(ApiRoutes::transferOwnership(driveId, itemId), RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

} // namespace korvane

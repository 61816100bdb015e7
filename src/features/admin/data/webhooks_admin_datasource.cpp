/*
 * Manages webhook subscriptions and their deliveries over HTTP. Each coroutine builds a route,
 * awaits the exchange and, where it returns something, reads the answer in one of three ways: a
 * page of items, a single object, or a plain list. The helpers at the top hold these reading rules
 * and build the shared query and request body. Missing parts of an answer mostly fall back to
 * defaults, while page numbers and secrets of the wrong type throw.
 */
#include "features/admin/data/webhooks_admin_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "features/admin/application/admin_log.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace korvane {

namespace {

// An empty body or a top-level array reads as an object without keys, so the lookups that follow
// find nothing instead of failing.
QJsonObject webhookBody(const HttpResponse& response)
{
    return response.data.isObject() ? response.data.toObject() : QJsonObject();
}

// "data" when that is an object, else the body itself.
QJsonObject webhookUnwrap(const HttpResponse& response)
{
    const QJsonObject body = webhookBody(response);
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// Tells an absent page number from a malformed one: a missing or null key gives none, so that the
// caller can choose the fallback, while any other value that yields no number throws.
std::optional<qint64> webhookPageNumber(const QJsonObject& pagination, QStringView key)
{
    const QJsonValue value = pagination.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The type is tested first, so a text such as "3" is refused and never converted.
    const std::optional<qint64> number = value.isDouble() ? json::truncatedInt64(value) : std::nullopt;
    if (!number)
        throw json::JsonFormatError(QStringLiteral("pagination field %1 is not a number").arg(key));
    return number;
}

// Only a "data" list gives items (its objects); the page numbers fall back to the page
// asked for and to a single page.
template <typename T>
WebhookPage<T> webhookParsePage(const HttpResponse& response, qint64 asked)
{
    const QJsonObject body = webhookBody(response);
    WebhookPage<T> page;
    const QJsonValue data = body.value(u"data");
    if (data.isArray())
        page.items = json::readableEntries(data.toArray(), lcAdmin, "element de webhook", &T::fromJson);
    const QJsonValue paginationValue = body.value(u"pagination");
    const QJsonObject pagination = paginationValue.isObject() ? paginationValue.toObject() : QJsonObject();
    // Each number falls back on its own. Without "pagination", a request for page 3 yields page 3
    // and totalPages 1, so callers must not rely on page being at most totalPages.
    page.page = webhookPageNumber(pagination, u"page").value_or(asked);
    page.totalPages = webhookPageNumber(pagination, u"totalPages").value_or(1);
    return page;
}

// Page 2 gives page=2 and size=20. The page is not checked here: zero or a negative number goes
// out as given.
QueryParams webhookPageQuery(qint64 page)
{
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(WebhooksAdminDatasource::pageSize));
    return query;
}

// Shared by create and update, so both send all four fields. An update carries them all although
// it is a PATCH, so the caller must also pass the present value of any field it does not mean to
// change.
QJsonObject webhookBodyOf(const QString& name, const QString& url, const QStringList& events, bool enabled)
{
    return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("url"), url },
        { QStringLiteral("subscribedEvents"), QJsonArray::fromStringList(events) },
        { QStringLiteral("enabled"), enabled } };
}

} // namespace

WebhooksAdminDatasource::WebhooksAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<WebhookPage<WebhookSubscription>> WebhooksAdminDatasource::list(qint64 page)
{
    const QString path = ApiRoutes::tenantWebhooks();
    const QueryParams query = webhookPageQuery(page);
    QCoro::Task<HttpResponse> exchange = m_client.get(path, query);
    const HttpResponse response = co_await std::move(exchange);
    // The page asked for goes in twice, once in the query and once here as the fallback for an
    // answer that does not name its page.
    co_return webhookParsePage<WebhookSubscription>(response, page);
}

QCoro::Task<WebhookSubscription> WebhooksAdminDatasource::create(QString name, QString url, QStringList events)
{
    // A new subscription is always requested as enabled; turning it off takes a later update.
    const QJsonObject body = webhookBodyOf(name, url, events, true);
    const QString path = ApiRoutes::tenantWebhooks();
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return WebhookSubscription::fromJson(webhookUnwrap(response));
}

QCoro::Task<WebhookSubscription> WebhooksAdminDatasource::update(
    QString id, QString name, QString url, QStringList events, bool enabled)
{
    const QString path = ApiRoutes::tenantWebhook(id);
    const QJsonObject body = webhookBodyOf(name, url, events, enabled);
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return WebhookSubscription::fromJson(webhookUnwrap(response));
}

QCoro::Task<> WebhooksAdminDatasource::remove(QString id)
{
    const QString path = ApiRoutes::tenantWebhook(id);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    // The same route as update, told apart by the HTTP verb alone.
    co_await std::move(exchange);
}

QCoro::Task<> WebhooksAdminDatasource::test(QString id)
{
    const QString path = ApiRoutes::tenantWebhookTest(id);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    // Normal completion says only that the exchange raised no error; whatever the body tells about
    // the test is not looked at.
    co_await std::move(exchange);
}

QCoro::Task<QString> WebhooksAdminDatasource::regenerateSecret(QString id)
{
    const QString path = ApiRoutes::tenantWebhookRegenerateSecret(id);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    const HttpResponse response = co_await std::move(exchange);
    const QJsonValue secret = webhookUnwrap(response).value(u"secretHmac");
    // Separates a wrong type from a missing secret: {"secretHmac":5} is a format error, while an
    // absent or null value passes on to the next check.
    if (!secret.isUndefined() && !secret.isNull() && !secret.isString())
        throw json::JsonFormatError(QStringLiteral("secretHmac is not a text"));
    // toString gives an empty text for undefined and null, so this one test covers an absent, a
    // null and an empty secret. The caller thus never receives an empty one.
    if (secret.toString().isEmpty())
        throw ServerFailure(QStringLiteral("Le secret regenere est introuvable dans la reponse"));
    co_return secret.toString();
}

QCoro::Task<QList<WebhookEventOption>> WebhooksAdminDatasource::listEvents()
{
    const QString path = ApiRoutes::tenantWebhookEvents();
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    // Read through webhookBody because "data" is a list here; webhookUnwrap accepts only an object
    // there and would return the whole body.
    const QJsonValue data = webhookBody(response).value(u"data");
    QList<WebhookEventOption> options;
    if (data.isArray()) {
        for (const QJsonValue& entry : data.toArray()) {
            // An entry that tryParse turns down is left out and the others keep their order, so
            // one unreadable event does not cost the whole list.
            if (std::optional<WebhookEventOption> option = WebhookEventOption::tryParse(entry))
                options.append(*option);
        }
    }
    co_return options;
}

QCoro::Task<WebhookPage<WebhookDelivery>> WebhooksAdminDatasource::listDeliveries(
    QString id, std::optional<QString> status, qint64 page)
{
    const QString path = ApiRoutes::tenantWebhookDeliveries(id);
    QueryParams query = webhookPageQuery(page);
    // The filter joins the page and size already in the query; without a status no such parameter
    // is sent.
    if (status)
        query.add(QStringLiteral("status"), *status);
    QCoro::Task<HttpResponse> exchange = m_client.get(path, query);
    const HttpResponse response = co_await std::move(exchange);
    co_return webhookParsePage<WebhookDelivery>(response, page);
}

QCoro::Task<> WebhooksAdminDatasource::replayDelivery(QString id, QString deliveryId)
{
    const QString path = ApiRoutes::tenantWebhookDeliveryReplay(id, deliveryId);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    co_await std::move(exchange);
}

} // namespace korvane

/*
 * Reads and writes the per-group quotas over the HTTP client, turning JSON into GroupQuota values
 * and back. Errors leave each coroutine as exceptions through its await, and callers learn of a
 * successful write only by its normal return.
 */
#include "features/quotas/data/group_quota_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {


// The service reads the members in this order; QJsonObject would sort them. Built
// outside the coroutine so that no JSON document lives across a suspension.
QByteArray groupQuotaCreateBody(const QString& groupId, const QString& groupName, qint64 quotaBytes)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["groupId"] = groupId.toStdString();
    body["groupName"] = groupName.toStdString();
    body["quotaBytes"] = quotaBytes;
    // A negative indent gives compact output. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default handler would throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

GroupQuotaDatasource::GroupQuotaDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QList<GroupQuota>> GroupQuotaDatasource::list()
{
    const QString path = ApiRoutes::tenantGroupQuotas();
    QCoro::Task<HttpResponse> request = m_client.get(path);
    const HttpResponse response = co_await std::move(request);
    // A body that is not an object, or has no "data" array, ends as an empty list and not as an
    // error.
    const QJsonObject body = response.data.isObject() ? response.data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    QList<GroupQuota> quotas;
    if (data.isArray()) {
        for (const QJsonValue& element : data.toArray()) {
            // Other elements are skipped, but an object with a member of the wrong type makes
            // fromJson throw, which fails the whole list.
            if (element.isObject())
                quotas.append(GroupQuota::fromJson(element.toObject()));
        }
    }
    co_return quotas;
}

// The strings are taken by value so that they live in the coroutine frame and not with the caller.
QCoro::Task<> GroupQuotaDatasource::create(QString groupId, QString groupName, qint64 quotaBytes)
{
    RequestBody body = RequestBody::bytes(
        groupQuotaCreateBody(groupId, groupName, quotaBytes), QByteArrayLiteral("application/json"));
    const QString path = ApiRoutes::tenantGroupQuotas();
    QCoro::Task<HttpResponse> request = m_client.post(path, std::move(body));
    const HttpResponse response = co_await std::move(request);
    Q_UNUSED(response);
}

QCoro::Task<> GroupQuotaDatasource::patch(QString groupId, qint64 quotaBytes)
{
    const QString path = ApiRoutes::tenantGroupQuota(groupId);
    // With a single member there is no order to keep, so QJsonObject will do here.
    RequestBody body = RequestBody::json(QJsonObject { { QStringLiteral("quotaBytes"), quotaBytes } });
    QCoro::Task<HttpResponse> request = m_client.patch(path, std::move(body));
    const HttpResponse response = co_await std::move(request);
    Q_UNUSED(response);
}

} // namespace korvane

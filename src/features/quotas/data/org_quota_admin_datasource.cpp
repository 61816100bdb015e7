/*
 * Fetches the organization quota and separates "no quota" from real errors by looking at the HTTP
 * status behind a Failure.
 */
#include "features/quotas/data/org_quota_admin_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_error.h"
#include "services/network/http_response.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>
#include <utility>

namespace korvane {

OrgQuotaAdminDatasource::OrgQuotaAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<std::optional<OrgQuota>> OrgQuotaAdminDatasource::fetch()
{
    // Declared outside the try so that the parsing below runs after it: the status check then
    // applies to the request alone. Past the catch it is always set, since the handler either
    // returns or rethrows.
    std::optional<HttpResponse> answered;
    try {
        const QString path = ApiRoutes::tenantQuotas();
        QCoro::Task<HttpResponse> exchange = m_client.get(path);
        HttpResponse response = co_await std::move(exchange);
        answered = std::move(response);
    } catch (const Failure& failure) {
        // The client's Failure keeps the HTTP error as its cause, status included.
        const auto http = std::dynamic_pointer_cast<const HttpClientError>(failure.cause());
        if (http && (http->status == 404 || http->status == 400))
            co_return std::nullopt;
        throw;
    }
    const QJsonObject body = answered->data.isObject() ? answered->data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    // Accepts the quota wrapped in "data" or as the body itself; an empty body yields the default
    // values.
    co_return OrgQuota::fromJson(data.isObject() ? data.toObject() : body);
}

} // namespace korvane

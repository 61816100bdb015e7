/*
 * Changes the active workspace with two requests on one path: a POST naming the tenant selects an
 * organization, a DELETE goes back to the personal workspace. Both answers go through the same
 * reader, so the token is handled alike in both directions.
 */
#include "features/drives/data/workspace_switch_remote_datasource.h"

#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonObject>

namespace korvane {

namespace {

const QString kActiveWorkspacePath = ApiRoutes::activeWorkspace();

// The whole body, not its "data" envelope.
SwitchedWorkspaceToken switchedTokenFrom(const HttpResponse& response)
{
    // toObject() turns a missing or non-object body into an empty object, so the token comes back
    // empty.
    return SwitchedWorkspaceToken::fromJson(response.data.toObject());
}

} // namespace

WorkspaceSwitchRemoteDatasource::WorkspaceSwitchRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<SwitchedWorkspaceToken> WorkspaceSwitchRemoteDatasource::switchToOrganization(QString tenantId)
{
    const QJsonObject body { { QStringLiteral("tenantId"), tenantId } };
    QCoro::Task<HttpResponse> exchange = m_client.post(kActiveWorkspacePath, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return switchedTokenFrom(response);
}

QCoro::Task<SwitchedWorkspaceToken> WorkspaceSwitchRemoteDatasource::switchToPersonal()
{
    const HttpResponse response = co_await m_client.del(kActiveWorkspacePath);
    co_return switchedTokenFrom(response);
}

} // namespace korvane

/*
 * Loads and saves the sharing policies over one route, with the admin_settings helpers doing the
 * exchange and SharingPolicies converting to and from JSON.
 */
#include "features/admin/data/sharing_policies_admin_datasource.h"

#include "features/admin/data/admin_settings_request.h"
#include "shared_models/api_routes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace korvane {

SharingPoliciesAdminDatasource::SharingPoliciesAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<SharingPolicies> SharingPoliciesAdminDatasource::get()
{
    const QString path = ApiRoutes::adminSharingPolicies();
    const QJsonObject payload = co_await admin_settings::getPayload(m_client, path);
    co_return SharingPolicies::fromJson(payload);
}

QCoro::Task<SharingPolicies> SharingPoliciesAdminDatasource::update(SharingPolicies policies)
{
    const QByteArray body = policies.toRequestJson();
    const QString path = ApiRoutes::adminSharingPolicies();
    QCoro::Task<QJsonObject> saving = admin_settings::putPayload(m_client, path, body);
    const QJsonObject payload = co_await std::move(saving);
    // The result is parsed from the answer, not copied from the argument: a key the answer leaves
    // out reads as its default, even when another value was sent.
    co_return SharingPolicies::fromJson(payload);
}

} // namespace korvane

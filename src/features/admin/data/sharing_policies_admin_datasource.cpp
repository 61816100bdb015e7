#include "features/admin/data/sharing_policies_admin_datasource.h"

#include "features/admin/data/admin_settings_request.h"

namespace korvane {

namespace {
const QString kSharingPoliciesPath = QStringLiteral("/api/v1/admin/policies/sharing");
}

SharingPoliciesAdminDatasource::SharingPoliciesAdminDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<SharingPolicies> SharingPoliciesAdminDatasource::get()
{
    const QJsonObject payload = co_await admin_settings::getPayload(m_client, kSharingPoliciesPath);
    co_return SharingPolicies::fromJson(payload);
}

QCoro::Task<SharingPolicies> SharingPoliciesAdminDatasource::update(SharingPolicies policies)
{
    const QJsonObject payload
        = co_await admin_settings::putPayload(m_client, kSharingPoliciesPath, policies.toRequestJson());
    co_return SharingPolicies::fromJson(payload);
}

} // namespace korvane

#include "features/admin/data/sharing_policies_admin_datasource.h"

#include "features/admin/data/admin_settings_request.h"

#include <QByteArray>
#include <QJsonObject>

#include <utility>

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
    const QByteArray body = policies.toRequestJson();
    QCoro::Task<QJsonObject> saving = admin_settings::putPayload(m_client, kSharingPoliciesPath, body);
    const QJsonObject payload = co_await std::move(saving);
    co_return SharingPolicies::fromJson(payload);
}

} // namespace korvane

#pragma once

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane::test {

// The tenant administration settings, kept on a FakeService:
//   GET   /api/v1/tenant/quotas                   orgQuota answer (default 404: no quota)
//   GET   /api/v1/tenant/quotas/groups            {"data": [quota...]}
//   POST  /api/v1/tenant/quotas/groups            {"groupId","groupName","quotaBytes"} → 201, stored
//   PATCH /api/v1/tenant/quotas/groups/:group     {"quotaBytes"} → 200, 404 unknown
//   GET   /api/v1/admin/policies/sharing          {"data": policies}
//   PUT   /api/v1/admin/policies/sharing          body stored, "tenantConfigured" true → {"data": policies}
//   GET   /api/v1/tenant/watermark-settings       {"data": settings}
//   PUT   /api/v1/tenant/watermark-settings       body stored → {"data": settings}
class FakeTenantAdmin {
public:
    explicit FakeTenantAdmin(FakeService& service);

    void setOrgQuotaAnswer(const FakeResponse& answer) { m_orgQuota = answer; }
    void addGroupQuota(const QString& groupId, const QString& groupName, qint64 usedBytes, qint64 quotaBytes);
    QJsonArray groupQuotas() const { return m_groupQuotas; }
    void setPolicies(const QJsonObject& policies) { m_policies = policies; }
    QJsonObject policies() const { return m_policies; }
    void setWatermark(const QJsonObject& settings) { m_watermark = settings; }
    QJsonObject watermark() const { return m_watermark; }
    // The next changing call (POST, PATCH, PUT) answers this instead.
    void refuseNextChange(const FakeResponse& answer) { m_refusal = answer; }

private:
    std::optional<FakeResponse> takeRefusal();
    FakeResponse createGroupQuota(const RecordedRequest& request);
    FakeResponse patchGroupQuota(const RecordedRequest& request);

    FakeResponse m_orgQuota = FakeResponse::error(404, QStringLiteral("No quota"), QStringLiteral("NOT_FOUND"));
    QJsonArray m_groupQuotas;
    QJsonObject m_policies;
    QJsonObject m_watermark;
    std::optional<FakeResponse> m_refusal;
};

} // namespace korvane::test

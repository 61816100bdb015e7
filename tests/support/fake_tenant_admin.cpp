/*
 * Keeps tenant quotas, the sharing policy and watermark settings in memory and serves them over
 * HTTP routes. Reads return the state as it is when the request comes, so a test may change it
 * after construction. Writes first take a pending refusal, and if there is one they return it with
 * the state untouched; otherwise they store the change and answer with what was stored.
 */
#include "support/fake_tenant_admin.h"

#include <utility>

namespace korvane::test {

FakeTenantAdmin::FakeTenantAdmin(FakeService& service)
{
    const QString groups = QStringLiteral("/api/v1/tenant/quotas/groups");
    // Returned as a complete response, without the data envelope added here, because it may be an
    // error such as the default 404.
    service.on("GET", QStringLiteral("/api/v1/tenant/quotas"), [this](const RecordedRequest&) { return m_orgQuota; });
    service.on("GET", groups, [this](const RecordedRequest&) { return FakeResponse::data(m_groupQuotas); });
    service.on("POST", groups, [this](const RecordedRequest& r) { return createGroupQuota(r); });
    service.on("PATCH", groups + QStringLiteral("/:group"), [this](const RecordedRequest& r) { return patchGroupQuota(r); });

    const QString policies = QStringLiteral("/api/v1/admin/policies/sharing");
    service.on("GET", policies, [this](const RecordedRequest&) { return FakeResponse::data(m_policies); });
    service.on("PUT", policies, [this](const RecordedRequest& r) {
        if (std::optional<FakeResponse> refusal = takeRefusal())
            return *refusal;
        // The body replaces the former policies as a whole; members it leaves out are gone. The
        // flag is set afterwards, so it overrides a value the client sent.
        m_policies = r.jsonObject();
        m_policies.insert(QStringLiteral("tenantConfigured"), true);
        return FakeResponse::data(m_policies);
    });
    const QString watermark = QStringLiteral("/api/v1/tenant/watermark-settings");
    service.on("GET", watermark, [this](const RecordedRequest&) { return FakeResponse::data(m_watermark); });
    service.on("PUT", watermark, [this](const RecordedRequest& r) {
        if (std::optional<FakeResponse> refusal = takeRefusal())
            return *refusal;
        m_watermark = r.jsonObject();
        return FakeResponse::data(m_watermark);
    });
}

void FakeTenantAdmin::addGroupQuota(const QString& groupId, const QString& groupName, qint64 usedBytes, qint64 quotaBytes)
{
    m_groupQuotas.append(QJsonObject { { QStringLiteral("groupId"), groupId }, { QStringLiteral("groupName"), groupName },
        { QStringLiteral("usedBytes"), usedBytes }, { QStringLiteral("quotaBytes"), quotaBytes } });
}

// Hands over the refusal and clears it in one step, so it serves a single call. Reads do not come
// here and leave it pending.
std::optional<FakeResponse> FakeTenantAdmin::takeRefusal()
{
    return std::exchange(m_refusal, std::nullopt);
}

FakeResponse FakeTenantAdmin::createGroupQuota(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QJsonObject body = request.jsonObject();
    QJsonObject quota = body;
    // A new quota starts with nothing used, even if the body says otherwise. Its other members are
    // stored as sent.
    quota.insert(QStringLiteral("usedBytes"), 0);
    m_groupQuotas.append(quota);
    return FakeResponse::data(quota, 201);
}

FakeResponse FakeTenantAdmin::patchGroupQuota(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QString groupId = request.params.value(QStringLiteral("group"));
    // Goes by index because toObject() gives a copy: the edited quota has to be written back with
    // replace(), or the next read would show the old one.
    for (qsizetype i = 0; i < m_groupQuotas.size(); ++i) {
        QJsonObject quota = m_groupQuotas.at(i).toObject();
        if (quota.value(u"groupId").toString() != groupId)
            continue;
        // No other member of the body is used. A body without quotaBytes removes the member, as
        // inserting an undefined value does in QJsonObject.
        quota.insert(QStringLiteral("quotaBytes"), request.jsonObject().value(u"quotaBytes"));
        m_groupQuotas.replace(i, quota);
        return FakeResponse::data(quota);
    }
    return FakeResponse::error(404, QStringLiteral("No such group quota"), QStringLiteral("NOT_FOUND"));
}

} // namespace korvane::test

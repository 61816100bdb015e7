#pragma once

#include "features/quotas/domain/org_quota.h"

#include <QCoroTask>

#include <optional>

namespace korvane {

class HttpClient;

// The organization quota of the administration interface. Statuses 404 and 400 are the
// service's answer for an organization without a quota: fetch() then returns none.
// Other errors of the HTTP client arrive as their Failure.
class OrgQuotaAdminDatasource {
public:
    explicit OrgQuotaAdminDatasource(HttpClient& client);

    QCoro::Task<std::optional<OrgQuota>> fetch();

private:
    HttpClient& m_client;
};

} // namespace korvane

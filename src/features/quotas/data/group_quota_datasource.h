#pragma once

#include "features/quotas/domain/group_quota.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class HttpClient;

// The per-group storage quotas of the organization. Errors of the HTTP client arrive as
// their Failure; other errors pass unchanged.
class GroupQuotaDatasource {
public:
    explicit GroupQuotaDatasource(HttpClient& client);

    QCoro::Task<QList<GroupQuota>> list();
    QCoro::Task<> create(QString groupId, QString groupName, qint64 quotaBytes);
    // The group id is one path segment: "", "." and ".." are refused before sending.
    QCoro::Task<> patch(QString groupId, qint64 quotaBytes);

private:
    HttpClient& m_client;
};

} // namespace korvane

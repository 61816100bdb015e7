#pragma once

#include "features/admin/domain/dlp_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class HttpClient;

// The data-loss-prevention endpoints of the tenant. Rule codes and finding ids go into
// paths as one encoded segment ("", "." and ".." refused before any request), so a
// code like ".." can never reach another path. An error of the HTTP client arrives as
// its Failure; any other error passes unchanged.
class DlpAdminDatasource {
public:
    explicit DlpAdminDatasource(HttpClient& client);

    QCoro::Task<QList<DlpRule>> listRules();
    QCoro::Task<> disableRule(QString code);
    QCoro::Task<> deleteRule(QString code);
    // The open findings, of one severity when given.
    QCoro::Task<QList<DlpFinding>> listFindings(std::optional<QString> severity);
    QCoro::Task<> dismissFinding(QString id);

private:
    HttpClient& m_client;
};

} // namespace korvane

#pragma once

#include "features/admin/domain/antivirus_models.h"

#include <QCoroTask>
#include <QString>

namespace korvane {

class HttpClient;

// The antivirus endpoints of the tenant administration. The item id goes into the path
// as one encoded segment ("", "." and ".." refused before any request). An error of
// the HTTP client arrives as its Failure; any other error passes unchanged.
class AdminAntivirusDatasource {
public:
    explicit AdminAntivirusDatasource(HttpClient& client);

    QCoro::Task<AntivirusMetrics> metrics();
    QCoro::Task<ScanDetails> details(QString itemId);
    // The answers' bodies are not read.
    QCoro::Task<> rescan(QString itemId);
    QCoro::Task<> release(QString itemId);

private:
    HttpClient& m_client;
};

} // namespace korvane

#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvane {

class HttpClient;

// Tells the service which items of a drive this device keeps available offline.
// Errors arrive as Failures.
class SelectiveSyncRemoteDatasource {
public:
    explicit SelectiveSyncRemoteDatasource(HttpClient& client);

    // PUT ApiRoutes::selectiveSync(driveId) with the ids as a JSON array and
    // the device id in "X-Device-Id"; the answer's body is ignored.
    QCoro::Task<> setSelectiveSync(QString deviceId, QString driveId, QStringList itemIds);

private:
    HttpClient& m_client;
};

} // namespace korvane

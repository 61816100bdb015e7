#pragma once

#include "features/drives/data/drive_dto.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class HttpClient;

// The REST client of the user's drives. HTTP errors arrive as Failures (404
// NotFoundFailure, ...); an empty single-drive answer raises InvalidResponseError
// and a malformed drive json::JsonFormatError, neither of them a Failure.
class DriveRemoteDatasource {
public:
    explicit DriveRemoteDatasource(HttpClient& client);

    QCoro::Task<DriveDto> getMyDrive();
    QCoro::Task<DriveDto> getDrive(QString id);
    // In the service's order; non-object entries are skipped, and an answer without a
    // "data" list gives no drive.
    QCoro::Task<QList<DriveDto>> listMyDrives();

private:
    HttpClient& m_client;
};

} // namespace korvane

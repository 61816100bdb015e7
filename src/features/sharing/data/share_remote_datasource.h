#pragma once

#include "features/sharing/domain/share.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvane {

class HttpClient;

// The shares of an item on the service. Errors arrive as Failures.
class ShareRemoteDatasource {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 50;

    explicit ShareRemoteDatasource(HttpClient& client);

    // Every share of the item, page by page, in the service's order.
    QCoro::Task<QList<Share>> list(QString driveId, QString itemId);
    QCoro::Task<> revoke(QString driveId, QString itemId, QString shareId);

private:
    HttpClient& m_client;
};

} // namespace korvane

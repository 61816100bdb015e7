#pragma once

#include "features/sharing/domain/public_link.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class HttpClient;

// The public link of an item on the service. Errors arrive as Failures.
class PublicLinkRemoteDatasource {
public:
    explicit PublicLinkRemoteDatasource(HttpClient& client);

    // None when the item has no link (no token, or 404).
    QCoro::Task<std::optional<PublicLink>> get(QString driveId, QString itemId);
    // A link with every option at its default: no password, no expiry, no limit.
    QCoro::Task<PublicLink> create(QString driveId, QString itemId);
    QCoro::Task<> revoke(QString driveId, QString itemId);

private:
    HttpClient& m_client;
};

} // namespace korvane

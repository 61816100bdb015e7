#pragma once

#include "features/auth/data/created_app_token.h"
#include "features/auth/data/workspace_access_token.h"

#include <QCoroTask>

namespace korvane {

class HttpClient;

// Device app tokens: registration, exchange for an access token, revocation.
class AppTokenClient {
public:
    explicit AppTokenClient(HttpClient& client) : m_client(client) {}

    QCoro::Task<CreatedAppToken> create(QString deviceName);
    // Throws AppTokenRejectedException (401), AppTokenPolicyDeniedException (403 with a
    // policy code) or AppTokenExchangeUnavailableException (anything else from the
    // service or the transport); a malformed answer raises json::JsonFormatError.
    QCoro::Task<WorkspaceAccessToken> exchange(QString appToken);
    QCoro::Task<void> revoke(QString appTokenId);

private:
    HttpClient& m_client;
};

} // namespace korvane

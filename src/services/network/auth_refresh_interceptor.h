#pragma once

#include "services/network/shared_token_refresh.h"
#include "services/network/http_interceptor.h"
#include "services/network/token_refresh.h"

namespace korvane {

class HttpClient;

// Answers a 401 from the API by renewing the token once (concurrent 401s share one
// renewal) and sending the request again, once, with the new token. A 401 on an
// authentication path or on a replay, on another host, or for a body that cannot be
// produced again is passed on unchanged.
class AuthRefreshInterceptor final : public HttpInterceptor {
public:
    void setRefreshFunction(TokenRefreshFunction refresh) { m_refresh = std::move(refresh); }
    void setSessionExpiredCallback(SessionExpiredCallback callback) { m_sessionExpired = std::move(callback); }
    // The client the request is sent again on (set by DioClient::create).
    void setReplayClient(HttpClient* client) { m_client = client; }

    QCoro::Task<ErrorOutcome> onError(HttpClientError error, HttpRequest request) override;

private:
    TokenRefreshFunction m_refresh;
    SessionExpiredCallback m_sessionExpired;
    HttpClient* m_client = nullptr;
    SharedTokenRefresh m_refreshInFlight;
};

} // namespace korvane

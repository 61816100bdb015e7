#pragma once

#include "core/common/clock.h"
#include "services/network/shared_token_refresh.h"
#include "services/network/http_error.h"
#include "services/network/http_interceptor.h"
#include "services/network/http_request.h"
#include "services/network/token_refresh.h"

#include <chrono>
#include <memory>

namespace korvane {

class SecureTokenStorage;

// Adds the bearer token to requests for the API (never to sign-in, refresh and public
// calls, nor to any other host), renewing it first when it expires within the proactive
// window. Concurrent requests share one renewal. After more than two renewals of an
// expired token that the service refused (no token) the session-expired callback runs,
// once until a renewal succeeds; a renewal that failed for want of the service never
// counts.
// Once the stored session has been cleared, no request leaves without a token: each
// fails at once as refused (401) and the session-expired callback runs, once until a
// token is stored again.
class JwtInterceptor final : public HttpInterceptor {
public:
    static constexpr std::chrono::seconds defaultWindow { 30 };

    explicit JwtInterceptor(std::shared_ptr<SecureTokenStorage> storage, const Clock& clock = SystemClock::instance(),
                            std::chrono::seconds proactiveWindow = defaultWindow);

    // Wired after construction, once the session services exist.
    void setRefreshFunction(TokenRefreshFunction refresh) { m_refresh = std::move(refresh); }
    void setSessionExpiredCallback(SessionExpiredCallback callback) { m_sessionExpired = std::move(callback); }

    int failedRefreshCount() const { return m_failedRefreshes; }
    bool expiryReported() const { return m_expiryReported; }

    // Whether a request to this API-relative path goes out without the token.
    static bool isAnonymousPath(const QString& apiPath);

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

private:
    QCoro::Task<> refreshIfExpiring();
    void countFailedRefresh();
    void endClearedSession(const QString& apiPath);
    static HttpClientError sessionEndedError(const HttpRequest& request);

    std::shared_ptr<SecureTokenStorage> m_storage;
    const Clock* m_clock;
    std::chrono::seconds m_window;
    TokenRefreshFunction m_refresh;
    SessionExpiredCallback m_sessionExpired;
    SharedTokenRefresh m_refreshInFlight;
    int m_failedRefreshes = 0;
    bool m_expiryReported = false;
    bool m_sessionEndReported = false;
};

} // namespace korvane

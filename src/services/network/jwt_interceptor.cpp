#include "services/network/jwt_interceptor.h"

#include "core/storage/secure_token_storage.h"
#include "services/network/api_base_url.h"
#include "services/network/log_redaction.h"
#include "services/network/network_log.h"
#include "shared_models/api_routes.h"

namespace korvane {

JwtInterceptor::JwtInterceptor(std::shared_ptr<SecureTokenStorage> storage, const Clock& clock,
                               std::chrono::seconds proactiveWindow)
    : m_storage(std::move(storage))
    , m_clock(&clock)
    , m_window(proactiveWindow)
{
}

bool JwtInterceptor::isAnonymousPath(const QString& apiPath)
{
    static const QStringList prefixes {
        ApiRoutes::publicPrefix(),
        ApiRoutes::login(),
        ApiRoutes::tokenRefresh(),
        ApiRoutes::ssoComplete(),
        ApiRoutes::appTokenExchange(),
        ApiRoutes::forgotPassword(),
        QStringLiteral("/actuator/health"),
    };
    for (const QString& prefix : prefixes) {
        if (apiPath.startsWith(prefix))
            return true;
    }
    return false;
}

QCoro::Task<HttpRequest> JwtInterceptor::onRequest(HttpRequest request)
{
    const std::optional<QString> apiPath = apiRelativePath(request.url, request.baseUrl);
    // The token only ever goes to the API itself.
    if (!apiPath || isAnonymousPath(*apiPath) || request.options.extra(request_extras::skipAuth))
        co_return request;

    co_await refreshIfExpiring();

    std::optional<QString> token;
    try {
        std::optional<QString> stored = co_await m_storage->readAccessToken();
        token = std::move(stored);
    } catch (const std::exception& e) {
        qCWarning(lcNetwork).noquote() << ">>>>> [JWT] " + redactPathForLog(*apiPath)
                + "  lecture du token IMPOSSIBLE (" + QString::fromUtf8(e.what())
                + ") -- requete emise sans Bearer, 401 attendu";
    }
    if (token && !token->isEmpty()) {
        m_sessionEndReported = false;
        request.options.setHeader(QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8());
    } else if (m_storage->isCleared()) {
        // The session's tokens were refused and cleared (or the user signed out): a
        // request sent bare could only be refused, and the user would never learn why.
        endClearedSession(*apiPath);
        throw sessionEndedError(request);
    }
    co_return request;
}

void JwtInterceptor::endClearedSession(const QString& apiPath)
{
    if (m_sessionEndReported)
        return;
    m_sessionEndReported = true;
    qCWarning(lcNetwork).noquote() << ">>>>> [JWT] " + redactPathForLog(apiPath)
            + "  plus aucun jeton en stockage -- requete non emise, fin de session";
    if (m_sessionExpired)
        m_sessionExpired();
}

HttpClientError JwtInterceptor::sessionEndedError(const HttpRequest& request)
{
    // Answered as the service would have: callers map it to an AuthFailure.
    HttpClientError error;
    error.kind = HttpErrorKind::BadResponse;
    error.method = request.method;
    error.url = request.url;
    error.status = 401;
    error.message = QStringLiteral("Session expiree : requete non emise faute de jeton");
    return error;
}

QCoro::Task<> JwtInterceptor::refreshIfExpiring()
{
    if (!m_refresh)
        co_return;
    std::optional<QDateTime> expiry;
    try {
        std::optional<QDateTime> stored = co_await m_storage->readAccessTokenExpiry();
        expiry = std::move(stored);
    } catch (const std::exception&) {
        co_return;
    }
    if (!expiry)
        co_return;
    const QDateTime now = m_clock->nowUtc();
    if (now < expiry->addSecs(-m_window.count()))
        co_return;
    const bool expired = now > *expiry;

    std::optional<QString> token;
    try {
        std::optional<QString> renewed = co_await m_refreshInFlight.run(m_refresh);
        token = std::move(renewed);
    } catch (...) {
        // The service could not be reached or failed (no route, time-out, 5xx, 429):
        // that says nothing about the session, which stays. The request goes out with
        // the token it has; only the service's refusal of the renewal ends the session.
        co_return;
    }
    if (token && !token->isEmpty()) {
        m_failedRefreshes = 0;
        m_expiryReported = false;
    } else if (expired) {
        countFailedRefresh();
    }
}

void JwtInterceptor::countFailedRefresh()
{
    ++m_failedRefreshes;
    if (m_failedRefreshes <= 2 || m_expiryReported)
        return;
    m_expiryReported = true;
    qCWarning(lcNetwork).noquote() << QStringLiteral(
                                          ">>>>> [JWT] jeton expire et %1 renouvellements en echec -- fin de session "
                                          "pour ce lancement (storage conserve)")
                                          .arg(m_failedRefreshes);
    if (m_sessionExpired)
        m_sessionExpired();
}

} // namespace korvane

#include "services/network/auth_refresh_interceptor.h"

#include "services/network/api_base_url.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

namespace korvane {

QCoro::Task<ErrorOutcome> AuthRefreshInterceptor::onError(HttpClientError error, HttpRequest request)
{
    if (error.status != 401 || !m_refresh || !m_client)
        co_return error;
    const std::optional<QString> apiPath = apiRelativePath(request.url, request.baseUrl);
    if (!apiPath || apiPath->contains(ApiRoutes::authPrefix()))
        co_return error;
    if (request.options.extra(request_extras::retriedAfterRefresh) || request.options.extra(request_extras::noRefreshOn401)
        || !request.body.isReplayable())
        co_return error;
    // Only a request made with the session's bearer token can be rescued by a new one: a
    // 401 on a public-link password or any request sent without it says nothing about
    // the session, and renewing (or ending) the session for it would be wrong.
    const std::optional<QByteArray> authorization = request.options.header(QByteArrayLiteral("Authorization"));
    if (!authorization || !authorization->startsWith("Bearer "))
        co_return error;

    std::optional<QString> token;
    try {
        std::optional<QString> renewed = co_await m_refreshInFlight.run(m_refresh);
        token = std::move(renewed);
    } catch (...) {
        co_return error; // a failed renewal does not end the session
    }
    if (!token || token->isEmpty()) {
        if (m_sessionExpired)
            m_sessionExpired();
        co_return error;
    }

    request.options.setHeader(QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8());
    request.options.extras.insert(request_extras::retriedAfterRefresh, true);
    try {
        HttpResponse response = co_await m_client->fetch(std::move(request));
        co_return response;
    } catch (const HttpClientError& replayError) {
        co_return replayError;
    }
}

} // namespace korvane

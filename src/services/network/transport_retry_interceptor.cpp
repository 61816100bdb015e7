/*
 * Gives a failed GET or HEAD one more run through the client and hands back whatever comes of it,
 * a response or the replay's own error.
 */
#include "services/network/transport_retry_interceptor.h"

#include "services/network/http_client.h"
#include "services/network/transport_error.h"

namespace korvane {

QCoro::Task<ErrorOutcome> TransportRetryInterceptor::onError(HttpClientError error, HttpRequest request)
{
    const bool idempotent = request.method.compare("GET", Qt::CaseInsensitive) == 0
        || request.method.compare("HEAD", Qt::CaseInsensitive) == 0;
    if (!m_client || error.kind != HttpErrorKind::Unknown || !isTransportError(error.cause) || !idempotent
        || request.options.responseType == ResponseType::Stream
        || request.options.extra(request_extras::retriedAfterTransportError) || !request.body.isReplayable()) {
        co_return error;
    }
    // Set before the request is moved away: if the replay fails and comes back through onError,
    // the condition above returns its error instead of looping.
    request.options.extras.insert(request_extras::retriedAfterTransportError, true);
    try {
        HttpResponse response = co_await m_client->fetch(std::move(request));
        co_return response;
    } catch (const HttpClientError& replayError) {
        co_return replayError;
    }
}

} // namespace korvane

#pragma once

#include "services/network/http_interceptor.h"

namespace korvane {

class HttpClient;

// Sends a GET or HEAD again, once and at once, after its connection broke (a transport
// error that is not a time-out, a refused connection or a cancellation). Stream
// responses and bodies that cannot be produced again are never replayed.
class TransportRetryInterceptor final : public HttpInterceptor {
public:
    explicit TransportRetryInterceptor(HttpClient* client) : m_client(client) {}

    QCoro::Task<ErrorOutcome> onError(HttpClientError error, HttpRequest request) override;

private:
    HttpClient* m_client;
};

} // namespace korvane

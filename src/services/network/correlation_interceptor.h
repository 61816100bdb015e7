#pragma once

#include "services/network/http_interceptor.h"

namespace korvane {

// Logs failed requests with the service's request id (or, without any response, the
// kind and cause of the failure), so that a report can be matched with the service's
// logs. Method and path only, link tokens redacted: never headers, bodies or queries.
class CorrelationInterceptor final : public HttpInterceptor {
public:
    QCoro::Task<ErrorOutcome> onError(HttpClientError error, HttpRequest request) override;

    static QString kindName(HttpErrorKind kind);
};

} // namespace korvane

#pragma once

#include "services/network/http_error.h"
#include "services/network/http_response.h"

#include <QCoroTask>

#include <variant>

namespace korvane {

// What an error step decides: pass the error on (possibly another one) or resolve it
// with a response, after which later interceptors see nothing.
using ErrorOutcome = std::variant<HttpClientError, HttpResponse>;

// One step of the client's chain. Request steps run in order before a request leaves;
// response steps in order on a success; error steps in order on an error until one
// resolves it. Every step is asynchronous; the defaults pass things on unchanged.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    virtual QCoro::Task<HttpRequest> onRequest(HttpRequest request);
    virtual QCoro::Task<HttpResponse> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorOutcome> onError(HttpClientError error, HttpRequest request);
};

} // namespace korvane

/*
 * Coroutine defaults that let an interceptor override just the steps it needs.
 */
#include "services/network/http_interceptor.h"

namespace korvane {

QCoro::Task<HttpRequest> HttpInterceptor::onRequest(HttpRequest request)
{
    co_return request;
}

QCoro::Task<HttpResponse> HttpInterceptor::onResponse(HttpResponse response)
{
    co_return response;
}

QCoro::Task<ErrorOutcome> HttpInterceptor::onError(HttpClientError error, HttpRequest)
{
    // Becomes the variant's HttpClientError alternative, so the error counts as unresolved.
    co_return error;
}

} // namespace korvane

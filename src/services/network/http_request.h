#pragma once

#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "services/network/request_options.h"

#include <QUrl>

namespace korvane {

// One request as callers describe it and interceptors see it. A copy can be sent again.
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    // Relative to the client's base URL (ApiRoutes::itemChildren(...), segments already
    // percent-encoded, as ApiRoutes builds them), or an absolute URL elsewhere.
    QString path;
    QueryParams query; // the caller's texts, encoded once by the client
    RequestBody body;
    RequestOptions options;

    // Filled in by the client before the interceptors run.
    QUrl url;     // the full URL that is sent
    QUrl baseUrl; // the client's base URL
};

} // namespace korvane

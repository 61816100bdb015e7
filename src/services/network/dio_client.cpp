/*
 * Assembles one HttpClient from build settings and caller options: the pins are read first, the
 * base options are filled, then the interceptors are registered and the pins applied. Registration
 * order matters, because HttpClient runs requests, responses and errors through the chain in that
 * same order.
 */
#include "services/network/dio_client.h"

#include "services/network/auth_refresh_interceptor.h"
#include "services/network/correlation_interceptor.h"
#include "services/network/jwt_interceptor.h"
#include "services/network/tls_pinning.h"
#include "services/network/transport_retry_interceptor.h"
#include "services/network/user_agent.h"

#ifndef KORVANE_API_BASE_URL
#define KORVANE_API_BASE_URL ""
#endif

namespace korvane {

QUrl DioClient::buildBaseUrl()
{
    return QUrl(QStringLiteral(KORVANE_API_BASE_URL));
}

std::shared_ptr<HttpClient> DioClient::create(std::shared_ptr<SecureTokenStorage> tokenStorage, DioClientOptions options)
{
    // Parsed first: a malformed pin stops the build of the client before anything else.
    const TlsPinningConfig pins = options.pins ? *options.pins : TlsPinningConfig::fromEnvironment();

    HttpClientOptions base;
    base.baseUrl = options.baseUrl.value_or(buildBaseUrl());
    base.sslConfiguration = options.sslConfiguration;
    base.defaultHeaders.append({ QByteArrayLiteral("User-Agent"), UserAgent::header() });
    auto client = std::make_shared<HttpClient>(std::move(base));

    if (options.jwt)
        client->addInterceptor(options.jwt);
    else
        client->addInterceptor(std::make_shared<JwtInterceptor>(std::move(tokenStorage)));
    if (options.authRefresh) {
        // Handed over as a raw pointer: the client keeps this interceptor by shared_ptr, so an
        // owning pointer back would form a cycle and neither would be freed.
        options.authRefresh->setReplayClient(client.get());
        client->addInterceptor(options.authRefresh);
    }
    client->addInterceptor(std::make_shared<TransportRetryInterceptor>(client.get()));
    client->addInterceptor(std::make_shared<CorrelationInterceptor>());
    TlsPinning::applyTo(*client, pins);
    return client;
}

} // namespace korvane

#pragma once

#include "services/network/http_client.h"
#include "services/network/tls_pinning_config.h"

#include <memory>
#include <optional>

namespace korvane {

class AuthRefreshInterceptor;
class JwtInterceptor;
class SecureTokenStorage;

struct DioClientOptions {
    // The locator's singletons; without jwt a plain one over the storage is made (30 s
    // window, no renewal); without authRefresh 401s are passed on as they come.
    std::shared_ptr<JwtInterceptor> jwt;
    std::shared_ptr<AuthRefreshInterceptor> authRefresh;
    // Defaults: the build's API_BASE_URL and TLS_CERT_PINS.
    std::optional<QUrl> baseUrl;
    std::optional<TlsPinningConfig> pins;
    std::optional<QSslConfiguration> sslConfiguration;
};

// Builds the application's HTTP client: base options (JSON, 30 s time-outs, statuses
// above 399 as errors), then the interceptors in this order: bearer token, refresh on
// 401, replay after a broken connection, correlation logging; last the certificate pins.
class DioClient {
public:
    DioClient() = delete;

    // Throws ArgumentError when the build's pins are malformed.
    static std::shared_ptr<HttpClient> create(std::shared_ptr<SecureTokenStorage> tokenStorage,
                                              DioClientOptions options = {});

    // The build's API_BASE_URL.
    static QUrl buildBaseUrl();
};

} // namespace korvane

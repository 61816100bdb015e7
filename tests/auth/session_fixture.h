/*
 * Builds a complete login session stack for tests and supplies the JSON bodies its fake service
 * can answer with. The pointers to the client, datasource, token client and repository stay null
 * until start() has returned true, so a test calls it first and checks its result. Requests then
 * run from the repository through the client to the loopback service, while tokens land in the
 * in-memory store, where stored() and storeIsEmpty() look past the storage layer.
 */
#pragma once

#include "core/common/clock.h"
#include "core/common/iso_date.h"
#include "core/storage/secure_token_storage.h"
#include "features/auth/data/app_token_client.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/device_name.h"
#include "features/auth/data/session_token_refresh.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/dio_client.h"
#include "services/network/http_client.h"
#include "services/network/jwt_interceptor.h"
#include "support/fake_service.h"
#include "token_factory.h"

#include <QJsonArray>

#include <memory>

namespace korvane::test {

// The session stack over the real HTTP client, an in-memory secure store and the
// loopback fake service.
struct SessionFixture {
    // Members are destroyed in reverse order, so the repository goes before the datasource, token
    // client and storage it was built from.
    FakeService service;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureTokenStorage> storage = std::make_shared<SecureTokenStorage>(store);
    ManualClock clock;
    FakeEnvironment environment;
    std::shared_ptr<HttpClient> client;
    std::unique_ptr<AuthRemoteDatasource> remote;
    std::unique_ptr<AppTokenClient> appTokens;
    std::unique_ptr<AuthRepositoryImpl> repository;

    // Both stay null unless start(true) was called.
    std::shared_ptr<JwtInterceptor> jwt;
    std::shared_ptr<AuthRefreshInterceptor> authRefresh;

    // withInterceptors: the application's client (bearer token, refresh on 401), its
    // refresh function wired to the repository as the service locator does.
    bool start(bool withInterceptors = false)
    {
        // The service has to be running before its base URL is read below.
        if (!service.start())
            return false;
        if (withInterceptors) {
            jwt = std::make_shared<JwtInterceptor>(storage, clock);
            authRefresh = std::make_shared<AuthRefreshInterceptor>();
            DioClientOptions options;
            options.jwt = jwt;
            options.authRefresh = authRefresh;
            options.baseUrl = service.baseUrl();
            options.pins = TlsPinningConfig();
            client = DioClient::create(storage, options);
        } else {
            HttpClientOptions options;
            options.baseUrl = service.baseUrl();
            client = std::make_shared<HttpClient>(options);
        }
        remote = std::make_unique<AuthRemoteDatasource>(*client);
        appTokens = std::make_unique<AppTokenClient>(*client);
        // The lambda captures this, so the fixture must stay at the same address once started.
        repository = std::make_unique<AuthRepositoryImpl>(*remote, *storage, *appTokens,
            [this] { return defaultDeviceName(environment); }, clock);
        if (withInterceptors) {
            // The interceptors need the repository to refresh, the repository needs the client,
            // and the client needs the interceptors. Setting the refresh functions last breaks
            // that circle.
            jwt->setRefreshFunction(sessionTokenRefresh(*repository));
            authRefresh->setRefreshFunction(sessionTokenRefresh(*repository));
        }
        return true;
    }

    std::optional<QString> stored(const QString& key) const { return store->value(key); }
    bool storeIsEmpty() const
    {
        // Looks at these five keys only; a value under another key goes unnoticed.
        for (const QString& key : {SecureTokenStorage::accessTokenKey, SecureTokenStorage::refreshTokenKey,
                 SecureTokenStorage::accessTokenExpiryKey, SecureTokenStorage::appTokenKey, SecureTokenStorage::appTokenIdKey}) {
            if (store->value(key))
                return false;
        }
        return true;
    }
};

// The id differs from the one in tokenAnswer(), so a test can tell which answer a user came from.
inline QJsonObject profileJson()
{
    return {{"id", "u-profile"}, {"email", "jeanne@x.fr"}, {"username", "jmartin"}, {"firstName", "Jeanne"},
        {"lastName", "Martin"}, {"tenantId", "org-1"}, {"roles", QJsonArray{"TENANT_ADMIN"}},
        {"permissions", QJsonArray{"tier:business"}}};
}

inline QString refreshedAccessToken()
{
    return tokenWithClaims({{"sub", "u-refresh"}, {"tenant_tier", "ZENTHAR"}});
}

// Passing std::nullopt leaves expires_in out of the object altogether, instead of sending a null.
inline QJsonObject tokenAnswer(const QString& accessToken, const QString& refreshToken, std::optional<int> expiresIn = 900)
{
    QJsonObject answer{{"access_token", accessToken}, {"refresh_token", refreshToken}, {"token_type", "Bearer"},
        {"user", QJsonObject{{"id", "u-refresh"}, {"username", "refreshed"}}}};
    if (expiresIn)
        answer.insert("expires_in", *expiresIn);
    return answer;
}

} // namespace korvane::test

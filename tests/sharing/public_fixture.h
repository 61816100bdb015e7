/*
 * Builds what a public link test runs on: a loopback service with its links, an HTTP client signed
 * in to an account, and the datasource handed to the code under test. start() has to succeed
 * first, since the client, the interceptors and remote are null until then. Both interceptors
 * share one refresh function and count into the same two counters.
 */
#pragma once

#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/dio_client.h"
#include "services/network/http_client.h"
#include "services/network/jwt_interceptor.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_public_links.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <memory>

namespace korvane::test {

// Takes a pointer so that the count lands in the fixture, which must still be alive when a refresh
// runs.
inline QCoro::Task<std::optional<QString>> countedPublicRefresh(int* calls)
{
    ++*calls;
    co_return QStringLiteral("renewed-token");
}

// The application's HTTP client (bearer token and refresh-on-401 interceptors, counting
// renewals and session ends), signed in with a token far from expiring, over the
// loopback service serving the standard public links.
struct PublicFixture {
    // Members are destroyed in reverse order, so remote goes before the client it was built on,
    // and the client before the service.
    FakeService service;
    FakePublicLinks links = FakePublicLinks::standardLinks();
    ManualClock clock { QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC) };
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureTokenStorage> tokens = std::make_shared<SecureTokenStorage>(store);
    std::shared_ptr<JwtInterceptor> jwt;
    std::shared_ptr<AuthRefreshInterceptor> authRefresh;
    std::shared_ptr<HttpClient> client;
    std::unique_ptr<PublicConsumerRemoteDatasource> remote;
    int refreshCalls = 0;
    int sessionEnds = 0;

    // Answers false when the service cannot start, and then leaves the rest unbuilt.
    bool start()
    {
        if (!service.start())
            return false;
        links.serve(service);
        jwt = std::make_shared<JwtInterceptor>(tokens, clock);
        authRefresh = std::make_shared<AuthRefreshInterceptor>();
        DioClientOptions options;
        options.jwt = jwt;
        options.authRefresh = authRefresh;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig();
        client = DioClient::create(tokens, options);
        // The callbacks capture this, so the fixture must stay where it is once started.
        const TokenRefreshFunction refresh = [this] { return countedPublicRefresh(&refreshCalls); };
        jwt->setRefreshFunction(refresh);
        authRefresh->setRefreshFunction(refresh);
        jwt->setSessionExpiredCallback([this] { ++sessionEnds; });
        authRefresh->setSessionExpiredCallback([this] { ++sessionEnds; });
        // The fixture's clock starts at 12:00, so the token expires at 13:00 by that clock.
        runTask(tokens->saveAccessToken(QStringLiteral("account-token"), clock.nowUtc().addSecs(3600)));
        remote = std::make_unique<PublicConsumerRemoteDatasource>(*client);
        return true;
    }
};

} // namespace korvane::test

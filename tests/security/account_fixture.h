/*
 * Gives the account security tests their shared footing: a client stack talking to a loopback fake
 * service, a log recorder and a way to let a task run in the background. A test makes an
 * AccountFixture, calls start() and checks its answer before touching the repository, which goes
 * through the datasource and the client to the service. Both interceptors share one renewal
 * function and add to the same two counters, so a test can tell that a call caused no renewal or
 * session end.
 */
#pragma once

#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "features/security/data/security_remote_datasource.h"
#include "features/security/data/security_repository_impl.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/dio_client.h"
#include "services/network/http_client.h"
#include "services/network/jwt_interceptor.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_account_service.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>
#include <type_traits>

namespace korvane::test {

// Every message logged while it lives, whatever its category, also passed on.
class AllLogs {
public:
    AllLogs()
    {
        // Set before the handler goes in, since handler() drops a message when no instance is
        // active. The pointer holds one instance, so two recorders must not overlap.
        active() = this;
        m_previous = qInstallMessageHandler(&AllLogs::handler);
    }
    ~AllLogs()
    {
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    AllLogs(const AllLogs&) = delete;
    AllLogs& operator=(const AllLogs&) = delete;

    const QStringList& lines() const { return m_lines; }
    // Whether any line holds one of the texts.
    bool mention(const QStringList& texts) const
    {
        for (const QString& line : m_lines) {
            for (const QString& text : texts) {
                // An empty text is skipped because contains() is true for it on every line.
                if (!text.isEmpty() && line.contains(text))
                    return true;
            }
        }
        return false;
    }

private:
    static AllLogs*& active()
    {
        static AllLogs* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        AllLogs* capture = active();
        if (!capture)
            return;
        capture->m_lines.append(
            QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
        if (capture->m_previous)
            capture->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// Runs a task to its end in the background and tells when it is done.
template <typename T> QCoro::Task<> runToEnd(QCoro::Task<T> task, bool* done)
{
    // A void task has no result to store, so it needs its own branch; in both, an exception leaves
    // through co_await and done stays false.
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
    } else {
        T ignored = co_await std::move(task);
        Q_UNUSED(ignored);
    }
    *done = true;
}

// Takes the counter as an argument because a coroutine keeps its parameters in its frame, while a
// lambda's captures go with the lambda.
inline QCoro::Task<std::optional<QString>> countedRefresh(int* calls)
{
    ++*calls;
    co_return QStringLiteral("renewed-token");
}

// The account security stack as the application builds it (the HTTP client of
// DioClient with its bearer-token and refresh-on-401 interceptors, wired to count
// renewals and session ends) over the loopback fake service and its account endpoints,
// signed in with a token that is far from expiring.
struct AccountFixture {
    FakeService service;
    std::unique_ptr<FakeAccountService> account;
    ManualClock clock { QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC) };
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureTokenStorage> tokens = std::make_shared<SecureTokenStorage>(store);
    std::shared_ptr<JwtInterceptor> jwt;
    std::shared_ptr<AuthRefreshInterceptor> authRefresh;
    std::shared_ptr<HttpClient> client;
    std::unique_ptr<SecurityRemoteDatasource> remote;
    std::unique_ptr<SecurityRepositoryImpl> repository;
    int refreshCalls = 0;
    int sessionEnds = 0;

    bool start()
    {
        if (!service.start())
            return false;
        account = std::make_unique<FakeAccountService>(service);
        jwt = std::make_shared<JwtInterceptor>(tokens, clock);
        authRefresh = std::make_shared<AuthRefreshInterceptor>();
        DioClientOptions options;
        options.jwt = jwt;
        options.authRefresh = authRefresh;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig();
        client = DioClient::create(tokens, options);
        const TokenRefreshFunction refresh = [this] { return countedRefresh(&refreshCalls); };
        jwt->setRefreshFunction(refresh);
        authRefresh->setRefreshFunction(refresh);
        jwt->setSessionExpiredCallback([this] { ++sessionEnds; });
        authRefresh->setSessionExpiredCallback([this] { ++sessionEnds; });
        // Expiry is one hour after the same manual clock the bearer interceptor was given, so the
        // machine's own time does not age the token.
        runTask(tokens->saveAccessToken(QStringLiteral("session-token"), clock.nowUtc().addSecs(3600)));
        remote = std::make_unique<SecurityRemoteDatasource>(*client);
        repository = std::make_unique<SecurityRepositoryImpl>(*remote);
        return true;
    }

    int requestsTo(const QByteArray& method, const QString& path) const
    {
        return int(service.requestsTo(method, path).size());
    }
};

} // namespace korvane::test

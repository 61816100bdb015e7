/*
 * Drives an HTTP client against local fake services to check when a request carries the bearer
 * token, when the token is renewed, what is replayed and when the session ends. Fixture wires two
 * interceptors to one RefreshScript and one sessionExpired counter: one renews ahead of a request,
 * judging by the stored expiry, the other after a 401. A test signs in, scripts the service and
 * the next renewal, runs requests, then compares the counters with what the service received.
 * Expiry is set relative to the fixture's clock, which a test can advance.
 */
#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "network_fixture.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/dio_client.h"
#include "services/network/jwt_interceptor.h"
#include "support/fake_service.h"
#include "support/gate.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace korvane;
using test::FakeResponse;
using test::FakeService;

namespace {

// A scripted token renewal: counts its calls, optionally waits on a gate, saves and
// yields the next token (none when empty) or fails.
struct RefreshScript {
    // Both pointers are borrowed: Fixture aims them at its own storage and clock, which are
    // declared before the script and so outlive it.
    SecureTokenStorage* storage = nullptr;
    const Clock* clock = nullptr;
    int calls = 0;
    QString nextToken;
    bool fail = false;
    test::Gate* gate = nullptr;
};

QCoro::Task<std::optional<QString>> scriptedRefresh(RefreshScript* script)
{
    // Counted before the wait, so a test can see that a renewal has started while the gate still
    // holds it.
    ++script->calls;
    // The await resumes at the next emission of opened, so the gate has to open after the script
    // has got here.
    if (script->gate)
        co_await qCoro(script->gate, &test::Gate::opened);
    // fail and nextToken are read after the wait, so a change made while the gate is shut still
    // counts. fail wins over an empty nextToken: the exception plays a service out of reach,
    // nullopt a refusal.
    if (script->fail)
        throw std::runtime_error("refresh failed");
    if (script->nextToken.isEmpty())
        co_return std::nullopt;
    const QDateTime expiresAt = script->clock->nowUtc().addSecs(3600);
    // Saved before it is returned, so a caller that resumes with the token finds the same one in
    // storage.
    co_await script->storage->saveAccessToken(script->nextToken, expiresAt);
    co_return script->nextToken;
}

TokenRefreshFunction refreshFunction(RefreshScript* script)
{
    // Captures the pointer, not a copy: the interceptors share one call count, and a test can
    // change the script between requests. The script must outlive them both.
    return [script] { return scriptedRefresh(script); };
}

// A client as the service locator builds it, against a fake service.
struct Fixture {
    FakeService service;
    ManualClock clock;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureTokenStorage> storage = std::make_shared<SecureTokenStorage>(store);
    std::shared_ptr<JwtInterceptor> jwt = std::make_shared<JwtInterceptor>(storage, clock);
    std::shared_ptr<AuthRefreshInterceptor> authRefresh = std::make_shared<AuthRefreshInterceptor>();
    RefreshScript script { storage.get(), &clock };
    // Raised by both interceptors, so a value of 1 also shows that they did not both report the
    // same end of session.
    int sessionExpired = 0;
    // Declared last and therefore destroyed first, while the service and the storage still exist.
    std::shared_ptr<HttpClient> client;

    explicit Fixture(FakeService::Transport transport = FakeService::Plain) : service(transport)
    {
        // A QVERIFY here would only return from the constructor and let the test go on with a
        // half-built fixture; qFatal stops the run.
        if (!service.start())
            qFatal("fake service did not start");
        DioClientOptions options;
        options.jwt = jwt;
        options.authRefresh = authRefresh;
        options.baseUrl = service.baseUrl();
        options.pins = TlsPinningConfig();
        client = DioClient::create(storage, options);
        // The client already holds these same shared interceptors, so setting them up after its
        // creation still takes effect, as long as no request has been sent. The lambdas keep
        // addresses inside this object, so a Fixture must not be copied or moved.
        jwt->setRefreshFunction(refreshFunction(&script));
        authRefresh->setRefreshFunction(refreshFunction(&script));
        jwt->setSessionExpiredCallback([this] { ++sessionExpired; });
        authRefresh->setSessionExpiredCallback([this] { ++sessionExpired; });
    }

    void signIn(const QString& token, qint64 expiresInSecs)
    {
        // A negative expiresInSecs stores a token that has already expired: -60 puts its end one
        // minute before the clock's present time.
        test::runTask(storage->save(token, clock.nowUtc().addSecs(expiresInSecs), QStringLiteral("rt")));
    }
};

// Answers 200 only to the given bearer token, 401 otherwise.
FakeService::Handler acceptOnly(const QByteArray& token)
{
    return [token](const test::RecordedRequest& r) {
        // The + binds before the ==, so the header is compared with the whole "Bearer <token>"
        // value. The token is captured by value because the handler outlives this call.
        return r.header("authorization") == "Bearer " + token ? FakeResponse::data(QJsonObject {})
                                                               : FakeResponse::error(401, "expired");
    };
}

// Counts the errors that reach its place in the interceptor chain and returns each unchanged, so
// the next interceptor still handles it.
class ErrorProbe final : public HttpInterceptor {
public:
    int errors = 0;
    QCoro::Task<ErrorOutcome> onError(HttpClientError error, HttpRequest) override
    {
        ++errors;
        co_return error;
    }
};

} // namespace

class InterceptorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bearerTokenGoesOnlyToTheApi()
    {
        Fixture f;
        FakeService elsewhere;
        QVERIFY(elsewhere.start());
        f.signIn(QStringLiteral("at1"), 3600);
        f.service.on("*", "/*", FakeResponse::data(QJsonObject {}));
        elsewhere.on("GET", "/manifest.json", FakeResponse::data(QJsonObject {}));

        test::runTask(f.client->get(QStringLiteral("/api/v1/drives")));
        QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer at1"));
        test::runTask(f.client->post(QStringLiteral("/api/v1/auth/login"), RequestBody::json(QJsonObject {})));
        QVERIFY(!f.service.lastRequest().hasHeader("authorization"));
        test::runTask(f.client->get(QStringLiteral("/api/v1/public/tok/item")));
        QVERIFY(!f.service.lastRequest().hasHeader("authorization"));
        // An absolute URL to a second server goes through the same signed-in client: the token
        // must not follow it to another origin.
        test::runTask(f.client->get(elsewhere.url(QStringLiteral("/manifest.json")).toString()));
        QVERIFY(!elsewhere.lastRequest().hasHeader("authorization"));
        // The path is the one that got the token in the first request, so the missing header can
        // only come from skipAuth.
        RequestOptions anonymous;
        anonymous.extras.insert(request_extras::skipAuth, true);
        test::runTask(f.client->get(QStringLiteral("/api/v1/drives"), {}, anonymous));
        QVERIFY(!f.service.lastRequest().hasHeader("authorization"));
    }

    void concurrentRequestsNearExpiryShareOneRefresh()
    {
        Fixture f;
        // With 20 seconds left the token is still valid, but near enough to its end to be renewed
        // before sending.
        f.signIn(QStringLiteral("old"), 20);
        f.script.nextToken = QStringLiteral("new");
        test::Gate gate;
        f.script.gate = &gate;
        f.service.on("GET", "/api/v1/items/:n", acceptOnly("new"));

        std::vector<QCoro::Task<HttpResponse>> requests;
        // QCoro tasks start running when they are created, so the ten requests are already under
        // way before one of them is awaited.
        for (int i = 0; i < 10; ++i)
            requests.push_back(f.client->get(QStringLiteral("/api/v1/items/%1").arg(i)));
        QCOMPARE(f.script.calls, 1);
        QVERIFY(f.service.requests().isEmpty()); // requests wait behind the refresh
        gate.openLater();
        for (auto& request : requests)
            QCOMPARE(test::runTask(std::move(request)).status, 200);
        QCOMPARE(f.script.calls, 1);
        // Ten requests for ten calls: none was sent with the old token and then replayed, since
        // acceptOnly would have answered that with a 401.
        QCOMPARE(f.service.requests().size(), 10);
    }

    void repeatedFailedRefreshOfAnExpiredTokenEndsTheSessionOnce()
    {
        Fixture f;
        f.signIn(QStringLiteral("old"), -60);
        // The service answers 200 whatever the token, so no 401 occurs and the renewals counted
        // here come from the expiry check alone.
        f.service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));
        test::LogCapture log("korvane.network");
        const auto request = [&f] { test::runTask(f.client->get(QStringLiteral("/api/v1/me"))); };

        // Each call makes one renewal that yields no token, as nextToken is empty. Two such
        // failures are tolerated and the third ends the session.
        request();
        request();
        QCOMPARE(f.sessionExpired, 0);
        request();
        QCOMPARE(f.sessionExpired, 1);
        QVERIFY(log.lines().contains(QStringLiteral(
            ">>>>> [JWT] jeton expire et 3 renouvellements en echec -- fin de session pour ce lancement (storage conserve)")));
        // A fourth failure still tries a renewal but does not report the end again.
        request();
        QCOMPARE(f.sessionExpired, 1);
        QCOMPARE(test::runTask(f.storage->readRefreshToken()), QStringLiteral("rt")); // tokens kept

        // A successful renewal re-arms the report.
        f.script.nextToken = QStringLiteral("fresh");
        request();
        QCOMPARE(f.jwt->failedRefreshCount(), 0);
        // The fresh token was saved with 3600 seconds to live, so it is now 3600 seconds past its
        // end and each request tries to renew it.
        f.clock.advanceSecs(7200);
        f.script.nextToken.clear();
        f.script.fail = true; // the service out of reach: the session is kept
        for (int i = 0; i < 5; ++i)
            request();
        // Five exceptions leave the failure count at 0, unlike refusals, and the requests still go
        // out with the expired token.
        QCOMPARE(f.sessionExpired, 1);
        QCOMPARE(f.jwt->failedRefreshCount(), 0);
        QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer fresh"));
        f.script.fail = false; // then it refuses: three refusals end it again
        request();
        request();
        request();
        QCOMPARE(f.sessionExpired, 2);
        // One renewal per request: 4 refused, 1 successful, 5 that threw and 3 refused make 13.
        QCOMPARE(f.script.calls, 13);
    }

    void aTokenWithoutExpiryIsNotRefreshedBeforeEachRequest()
    {
        Fixture f;
        // With no expiry stored there is nothing to measure against the clock, so the token is
        // sent as it is.
        test::runTask(f.storage->saveAccessToken(QStringLiteral("at"), std::nullopt));
        f.service.on("GET", "/api/v1/me", FakeResponse::data(QJsonObject {}));
        test::runTask(f.client->get(QStringLiteral("/api/v1/me")));
        test::runTask(f.client->get(QStringLiteral("/api/v1/me")));
        QCOMPARE(f.script.calls, 0);
        QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer at"));
    }

    // Content bodies for a sink take the client's transfer thread: the session is the same.
    void a401IsRefreshedAndReplayedOnce_data()
    {
        QTest::addColumn<bool>("content");
        QTest::newRow("json") << false;
        QTest::newRow("content to a sink") << true;
    }
    void a401IsRefreshedAndReplayedOnce()
    {
        QFETCH(bool, content);
        Fixture f;
        // An hour of validity keeps the expiry check quiet: the renewal below can only come from
        // the 401.
        f.signIn(QStringLiteral("old"), 3600);
        f.script.nextToken = QStringLiteral("new");
        f.service.on("GET", "/api/v1/items/:n", acceptOnly("new"));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        RequestOptions options;
        if (content) {
            options.responseType = ResponseType::Stream;
            options.responseSink = &sink;
        }

        QCOMPARE(test::runTask(f.client->get(QStringLiteral("/api/v1/items/1"), {}, options)).status, 200);
        QCOMPARE(f.script.calls, 1);
        // The refused request and its replay.
        QCOMPARE(f.service.requests().size(), 2);
        QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer new"));
        // Only the replay's answer reaches the sink, not the refused one's error body.
        QCOMPARE(sink.data(), content ? QByteArray(R"({"data":{}})") : QByteArray());

        // A second 401 on the replay is passed on, without ending the session.
        f.service.clearLog();
        // This exact path must win over the /items/:n handler, which would accept the stored "new"
        // token with a 200 and leave nothing to refuse.
        f.service.on("GET", "/api/v1/items/x", FakeResponse::error(401, "expired"));
        f.script.nextToken = QStringLiteral("newer");
        const auto failure = test::failureOf(f.client->get(QStringLiteral("/api/v1/items/x"), {}, options));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Auth);
        // The log was cleared, so this counts the request and its single replay. The script's
        // calls were not reset: one from the first part plus one here.
        QCOMPARE(f.service.requests().size(), 2);
        QCOMPARE(f.script.calls, 2);
        QCOMPARE(f.sessionExpired, 0);
    }

    void concurrent401sShareOneRefresh()
    {
        Fixture f;
        f.signIn(QStringLiteral("old"), 3600);
        f.script.nextToken = QStringLiteral("new");
        test::Gate gate;
        f.script.gate = &gate;
        f.service.on("GET", "/api/v1/items/:n", acceptOnly("new"));
        // Same chain as the factory's, with a probe that sees each 401 just before the
        // refresh step takes it.
        HttpClientOptions options;
        options.baseUrl = f.service.baseUrl();
        HttpClient client(options);
        auto probe = std::make_shared<ErrorProbe>();
        // Replays have to go through this local client, not the one the fixture built.
        f.authRefresh->setReplayClient(&client);
        client.addInterceptor(f.jwt);
        // The order matters: placed after authRefresh, the probe would not see the 401s while the
        // renewal is held, and the wait below would time out.
        client.addInterceptor(probe);
        client.addInterceptor(f.authRefresh);

        std::vector<QCoro::Task<HttpResponse>> requests;
        for (int i = 0; i < 3; ++i)
            requests.push_back(client.get(QStringLiteral("/api/v1/items/%1").arg(i)));
        // Opening the gate only once the three 401s are in makes them overlap with the renewal; a
        // late one would not test the sharing.
        QVERIFY(test::waitUntil([&] { return probe->errors == 3; }));
        gate.open();
        for (auto& request : requests)
            QCOMPARE(test::runTask(std::move(request)).status, 200);
        QCOMPARE(f.script.calls, 1);
        // Three requests refused with the old token, then three replays with the new one.
        QCOMPARE(f.service.requests().size(), 6);
    }

    void a401IsPassedOnWhenItCannotBeReplayed()
    {
        Fixture f;
        f.signIn(QStringLiteral("old"), 3600);
        f.script.nextToken = QStringLiteral("new");
        f.service.on("*", "/*", FakeResponse::error(401, "expired"));

        // A 401 from the renewal endpoint itself must not start another renewal.
        QVERIFY(test::failureOf(f.client->post(QStringLiteral("/api/v1/auth/refresh"), RequestBody::json(QJsonObject {}))));
        // A one-shot stream is consumed by the first attempt, so there is no body left to send
        // again.
        QBuffer once;
        once.setData("streamed body");
        once.open(QIODevice::ReadOnly);
        QVERIFY(test::failureOf(f.client->put(QStringLiteral("/api/v1/files/f1/content"),
                                              RequestBody::oneShotStream(&once, once.size()))));
        // A wrong current password answers the request, not the session.
        RequestOptions ownAnswer;
        ownAnswer.extras.insert(request_extras::noRefreshOn401, true);
        QVERIFY(test::failureOf(f.client->post(QStringLiteral("/api/v1/users/me/password"),
                                               RequestBody::json(QJsonObject {}), {}, ownAnswer)));
        // A usable token was scripted, so zero calls shows that no renewal was even tried, and
        // three requests that nothing was replayed.
        QCOMPARE(f.script.calls, 0);
        QCOMPARE(f.service.requests().size(), 3);
        QCOMPARE(f.sessionExpired, 0);

        // A renewal that yields no token ends the session and passes the 401 on.
        f.script.nextToken.clear();
        const auto failure = test::failureOf(f.client->get(QStringLiteral("/api/v1/me")));
        QCOMPARE(failure->kind(), FailureKind::Auth);
        // One refusal is enough after a 401, whereas the expiry check waits for three.
        QCOMPARE(f.sessionExpired, 1);
    }

    void aBrokenConnectionReplaysOnlyIdempotentRequests()
    {
        Fixture f;
        const QByteArray body = QJsonDocument(QJsonObject { { "data", QString(200, QLatin1Char('x')) } }).toJson();
        // The connection is reset early in the answer, well short of the 200-character payload.
        const FakeResponse cut = FakeResponse::raw(200, body, "application/json").resetAfter(10);
        const FakeResponse whole = FakeResponse::raw(200, body, "application/json");
        f.service.onSequence("GET", "/api/v1/once", { cut, whole });
        // The third answer would succeed, so a failure after two requests proves that a broken
        // connection is replayed once and no more.
        f.service.onSequence("GET", "/api/v1/twice", { cut, cut, whole });
        f.service.onSequence("POST", "/api/v1/post", { cut, whole });

        QCOMPARE(test::runTask(f.client->get(QStringLiteral("/api/v1/once"))).status, 200);
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/once").size(), 2);

        auto failure = test::failureOf(f.client->get(QStringLiteral("/api/v1/twice")));
        QCOMPARE(failure->kind(), FailureKind::Network);
        QCOMPARE(failure->message(), QStringLiteral("La connexion au serveur a ete interrompue"));
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/twice").size(), 2);

        failure = test::failureOf(f.client->post(QStringLiteral("/api/v1/post"), RequestBody::json(QJsonObject {})));
        QCOMPARE(failure->message(), QStringLiteral("La connexion au serveur a ete interrompue"));
        // The second scripted answer was whole, so a replay would have succeeded; the POST may
        // already have taken effect and is not sent twice.
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/post").size(), 1);
    }

    void correlationLogsNameTheRequestWithoutSecrets()
    {
        Fixture f;
        f.signIn(QStringLiteral("secret-token"), 3600);
        f.service.on("GET", "/api/v1/drives/d1/sync/stream", FakeResponse::withStatus(504));
        f.service.on("GET", "/api/v1/public/:token/item",
                     FakeResponse::error(500, "boom").withHeader("X-Request-Id", "req-42"));
        f.service.on("GET", "/api/v1/quiet", FakeResponse::error(500, "boom"));
        test::LogCapture log("korvane.network");

        // Neither of these two error answers is given an X-Request-Id here, and neither leaves a
        // log line.
        QVERIFY(test::failureOf(f.client->get(QStringLiteral("/api/v1/drives/d1/sync/stream"))));
        QVERIFY(test::failureOf(f.client->get(QStringLiteral("/api/v1/quiet"))));
        QVERIFY(log.lines().isEmpty());
        QVERIFY(test::failureOf(f.client->get(QStringLiteral("/api/v1/public/link-secret/item?password=pw"))));
        QCOMPARE(log.lines().size(), 1);
        // The id comes from the response header. The public token is masked as *** and the query,
        // which holds a password, is left out.
        QVERIFY(log.lines().first().startsWith(QStringLiteral("Erreur HTTP correlationId=req-42 path=/api/v1/public/***/item")));
        QVERIFY(!log.lines().first().contains(QStringLiteral("link-secret")));
        QVERIFY(!log.lines().first().contains(QStringLiteral("pw")));
        QVERIFY(!log.lines().first().contains(QStringLiteral("secret-token")));
    }
};

KORVANE_TEST(InterceptorsTest)

#include "interceptors_test.moc"

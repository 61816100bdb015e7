#include "auth_session/auth_cubit.h"
#include "services/network/session_renewal_recovery.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// A signed-in session over the application's client: refresh-token session restored
// from storage, the session holder wired as the client's session-expired callback.
struct SignedInSession {
    SessionFixture f;
    std::unique_ptr<AuthCubit> cubit;

    bool start()
    {
        if (!f.start(true))
            return false;
        f.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        f.store->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({{"sub", "u-claims"}}));
        f.service.on("GET", "/api/v1/users/me", FakeResponse::data(profileJson()));
        cubit = std::make_unique<AuthCubit>(*f.repository);
        f.jwt->setSessionExpiredCallback([this] { cubit->sessionExpired(); });
        f.authRefresh->setSessionExpiredCallback([this] { cubit->sessionExpired(); });
        runTask(cubit->bootstrap());
        return cubit->is<Authenticated>();
    }

    QString status(const QString& method, const QString& path)
    {
        try {
            if (method == "GET")
                runTask(f.client->get(path));
            else
                runTask(f.client->post(path, RequestBody::json(QJsonObject{{"password", "wrong"}})));
            return QStringLiteral("ok");
        } catch (const Failure& failure) {
            return QString::fromLatin1(Failure::kindName(failure.kind()));
        }
    }
};

} // namespace

class SessionExpiryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedRefreshEndsTheSession()
    {
        SignedInSession s;
        QVERIFY(s.start());
        QCOMPARE(s.f.service.lastRequest().header("authorization"),
                 "Bearer " + tokenWithClaims({{"sub", "u-claims"}}).toUtf8());
        s.f.service.on("GET", "/api/v1/drives", FakeResponse::error(401, "expired"));
        s.f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::error(401, "revoked"));

        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("AuthFailure"));
        QVERIFY(s.cubit->is<Unauthenticated>());
        QVERIFY(s.f.storeIsEmpty());
        QCOMPARE(s.f.service.requestsTo("POST", "/api/v1/auth/refresh").size(), 1);
    }

    // The device's app token is revoked while the access token is still valid but inside
    // the early-renewal window: the exchange's 401 clears the stored session, and the
    // requests after it must end the session instead of going out bare, one by one.
    void revokedAppTokenEndsTheSessionWithoutBareRequests()
    {
        SignedInSession s;
        QVERIFY(s.start());
        runTask(s.f.storage->saveAppToken(QStringLiteral("tok-1"), QStringLiteral("app-secret")));
        runTask(s.f.storage->saveAccessToken(QStringLiteral("at-1"), s.f.clock.nowUtc().addSecs(20)));
        s.f.service.on("POST", "/api/v1/auth/app-token/exchange", FakeResponse::error(401, "revoked"));
        s.f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray{}));
        s.f.service.on("GET", "/api/v1/users/me/quota", FakeResponse::data(QJsonObject{}));
        const qsizetype before = s.f.service.requests().size();

        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("AuthFailure"));
        QVERIFY(s.f.storeIsEmpty());
        QCOMPARE(s.cubit->state(), AuthState(Unauthenticated{}));
        // A later request neither leaves nor asks for another exchange.
        QCOMPARE(s.status("GET", "/api/v1/users/me/quota"), QStringLiteral("AuthFailure"));

        const QList<RecordedRequest> after = s.f.service.requests().mid(before);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().path, QStringLiteral("/api/v1/auth/app-token/exchange"));
    }

    // After a sign-out no request leaves with the ended session.
    void noRequestAfterASignOut()
    {
        SignedInSession s;
        QVERIFY(s.start());
        s.f.service.on("POST", "/api/v1/auth/logout", FakeResponse::data(QJsonObject{}));
        runTask(s.cubit->logout());
        QCOMPARE(s.cubit->state(), AuthState(Unauthenticated{}));
        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("AuthFailure"));
        QCOMPARE(s.cubit->state(), AuthState(Unauthenticated{}));
    }

    void renewedTokenReplaysTheRequest()
    {
        SignedInSession s;
        QVERIFY(s.start());
        s.f.service.onSequence("GET", "/api/v1/drives",
                               {FakeResponse::error(401, "expired"), FakeResponse::data(QJsonArray{})});
        s.f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::data(tokenAnswer("at-new", "rt-2")));
        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("ok"));
        QCOMPARE(s.f.service.lastRequest().header("authorization"), QByteArray("Bearer at-new"));
        QVERIFY(s.cubit->is<Authenticated>());
    }

    void serviceOutageKeepsTheSession()
    {
        SignedInSession s;
        QVERIFY(s.start());
        s.f.service.on("GET", "/api/v1/drives", FakeResponse::error(401, "expired"));
        s.f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::error(503, "down"));
        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("AuthFailure"));
        QVERIFY(s.cubit->is<Authenticated>());
        QCOMPARE(s.f.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
    }

    // The network goes away for longer than the access token lives: every renewal fails
    // without an answer. The session stays; once the service answers again a token is
    // had by itself within seconds, without any request of the user, and announced.
    void outageLongerThanTheTokenKeepsTheSession()
    {
        SignedInSession s;
        QVERIFY(s.start());
        SessionRenewalRecovery recovery(sessionTokenRefresh(*s.f.repository),
            [&s] { return s.cubit->is<Authenticated>(); });
        s.f.jwt->setRefreshFunction(recovery.function());
        s.f.authRefresh->setRefreshFunction(recovery.function());
        QSignalSpy renewed(&recovery, &SessionRenewalRecovery::renewedAfterFailure);
        runTask(s.f.storage->saveAppToken(QStringLiteral("tok-1"), QStringLiteral("app-secret")));
        runTask(s.f.storage->saveAccessToken(QStringLiteral("at-1"), s.f.clock.nowUtc().addSecs(120)));
        s.f.service.on("POST", "/api/v1/auth/app-token/exchange",
            FakeResponse::data(QJsonObject { { "access_token", "at-2" }, { "expires_in", 900 } }));
        s.f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray {}));

        s.f.service.stopListening();
        s.f.clock.advanceSecs(480); // eight minutes without a network, the token long expired
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("NetworkFailure"));
            s.f.clock.advanceSecs(30);
        }
        QVERIFY(s.cubit->is<Authenticated>());
        QCOMPARE(s.f.stored(SecureTokenStorage::appTokenKey), QStringLiteral("app-secret"));
        QVERIFY(recovery.recovering());
        QCOMPARE(renewed.count(), 0);

        QVERIFY(s.f.service.listenAgain());
        QVERIFY(waitUntil([&] { return renewed.count() == 1; }, 20000));
        QVERIFY(s.cubit->is<Authenticated>());
        QCOMPARE(s.f.stored(SecureTokenStorage::accessTokenKey), QStringLiteral("at-2"));
        QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("ok"));
        QCOMPARE(s.f.service.lastRequest().header("authorization"), QByteArray("Bearer at-2"));
        QVERIFY(!recovery.recovering());
    }

    // Errors of the service itself are no refusal either; a 401 of the exchange is.
    void renewalFailuresOnlyEndTheSessionWhenRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("503") << 503 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("429") << 429 << false;
        QTest::newRow("504") << 504 << false;
        QTest::newRow("401") << 401 << true;
    }
    void renewalFailuresOnlyEndTheSessionWhenRefused()
    {
        QFETCH(int, status);
        QFETCH(bool, ends);
        SignedInSession s;
        QVERIFY(s.start());
        runTask(s.f.storage->saveAppToken(QStringLiteral("tok-1"), QStringLiteral("app-secret")));
        runTask(s.f.storage->saveAccessToken(QStringLiteral("at-1"), s.f.clock.nowUtc().addSecs(-60)));
        s.f.service.on("POST", "/api/v1/auth/app-token/exchange", FakeResponse::error(status, "non"));
        s.f.service.on("GET", "/api/v1/drives", FakeResponse::error(401, "expired"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s.status("GET", "/api/v1/drives"), QStringLiteral("AuthFailure"));
        QCOMPARE(s.cubit->is<Unauthenticated>(), ends);
        QCOMPARE(s.f.storeIsEmpty(), ends);
    }

    // The refresh token rotates: sent twice, it would be refused (or end the session) on
    // the service's side. A proactive renewal and a renewal after a 401 that meet must
    // share one exchange with the service.
    void aProactiveAndA401RenewalShareOneRefresh()
    {
        SessionFixture f;
        QVERIFY(f.start(true));
        runTask(f.storage->save(QStringLiteral("at-1"), f.clock.nowUtc().addSecs(3600), QStringLiteral("rt-1")));
        int renewalsAfter401 = 0;
        const TokenRefreshFunction refresh = sessionTokenRefresh(*f.repository);
        f.authRefresh->setRefreshFunction([refresh, &renewalsAfter401] {
            ++renewalsAfter401;
            return refresh();
        });
        const auto onlyRenewed = [](const RecordedRequest& request) {
            return request.header("authorization") == "Bearer at-2" ? FakeResponse::data(QJsonObject{})
                                                                    : FakeResponse::error(401, "expired");
        };
        f.service.on("GET", "/api/v1/drives", onlyRenewed);
        f.service.on("GET", "/api/v1/users/me", onlyRenewed);
        // The service holds its answer back until the test lets it go.
        f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::data(tokenAnswer("at-2", "rt-2")).holdAfter(0));

        // Sent while the token is fresh; the service answers 401.
        QCoro::Task<HttpResponse> stale = f.client->get(QStringLiteral("/api/v1/drives"));
        // The token nears its expiry: the next request renews it first.
        f.clock.advanceSecs(3590);
        QCoro::Task<HttpResponse> proactive = f.client->get(QStringLiteral("/api/v1/users/me"));
        // The 401 asks for a renewal while the proactive one is still on its way.
        QVERIFY(waitUntil([&] { return renewalsAfter401 == 1; }));
        QVERIFY(waitUntil([&] {
            f.service.releaseHeld();
            return stale.isReady() && proactive.isReady();
        }));
        QCOMPARE(runTask(std::move(stale)).status, 200);
        QCOMPARE(runTask(std::move(proactive)).status, 200);
        const QList<RecordedRequest> refreshes = f.service.requestsTo("POST", "/api/v1/auth/refresh");
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.first().jsonObject(), QJsonObject({{"refresh_token", "rt-1"}}));
    }

    // A 401 on a request sent without the session's token (a public link's password)
    // says nothing about the session.
    void anonymous401DoesNotTouchTheSession()
    {
        SignedInSession s;
        QVERIFY(s.start());
        s.f.service.on("POST", "/api/v1/public/links/:token/unlock", FakeResponse::error(401, "Mot de passe incorrect"));
        s.f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::error(401, "revoked"));
        QCOMPARE(s.status("POST", "/api/v1/public/links/abc/unlock"), QStringLiteral("AuthFailure"));
        QVERIFY(!s.f.service.lastRequest().hasHeader("authorization"));
        QVERIFY(s.f.service.requestsTo("POST", "/api/v1/auth/refresh").isEmpty());
        QVERIFY(s.cubit->is<Authenticated>());
    }
};

KORVANE_TEST(SessionExpiryTest)

#include "session_expiry_test.moc"

#include "auth_session/auth_cubit.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest>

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

/*
 * Follows a session through the real repository against a fake HTTP service: signing in,
 * registering the device, renewing tokens and signing out. Each SessionFixture brings its own
 * service, store and clock; a test sets the answers, calls the repository and then looks at the
 * stored values and the requests received. A sign-in stores its tokens and tries to obtain a
 * device token, which later renewals prefer over the refresh token. A 401 on renewal clears the
 * storage, while an outage or an unusable answer leaves the earlier tokens in place. Two
 * data-driven tests go on to the API client, to see what is sent with the tokens held.
 */
#include "auth_session/auth_cubit.h"
#include "features/auth/presentation/login_validators.h"
#include "l10n/app_l10n_fr.h"
#include "shared_models/invalid_auth_answer_cause.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

FakeResponse createdAppToken()
{
    return FakeResponse::data(QJsonObject{{"id", "app-id-9"}, {"deviceName", "Korvane linux (test-host)"}, {"token", "app-secret-9"},
        {"scopes", "drive"}, {"createdAt", "2026-12-14T10:00:00Z"}});
}

// The sub and the tier sit inside the access token, which is where the user returned by login gets
// them in these tests.
QJsonObject signInAnswer()
{
    return tokenAnswer(tokenWithClaims({{"sub", "u-refresh"}, {"tenant_tier", "PRO"}}), "rt-1");
}

} // namespace

class AuthRepositorySessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInRegistersTheDevice()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.service.on("POST", "/api/v1/auth/login", FakeResponse::data(signInAnswer()));
        f.service.on("POST", "/api/v1/users/me/app-tokens", createdAppToken());

        // An empty second factor is treated like none: the body compared below has no mfaCode
        // field.
        const AuthUser user = runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), QString()));
        QCOMPARE(user.sub, QStringLiteral("u-refresh"));
        QCOMPARE(user.tenantTier, QStringLiteral("PRO"));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/login").first().jsonObject(),
                 QJsonObject({{"email", "j@x.fr"}, {"password", "motdepasse"}}));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/users/me/app-tokens").first().jsonObject(),
                 QJsonObject({{"deviceName", "Korvane linux (test-host)"}}));
        QCOMPARE(f.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
        QCOMPARE(f.stored(SecureTokenStorage::appTokenKey), QStringLiteral("app-secret-9"));
        QCOMPARE(f.stored(SecureTokenStorage::appTokenIdKey), QStringLiteral("app-id-9"));
        // The sign-in answer has a lifetime of 900 seconds, counted from the fixture's clock, so
        // the expected time is exact.
        QCOMPARE(parseIsoDateTime(*f.stored(SecureTokenStorage::accessTokenExpiryKey)), f.clock.nowUtc().addSecs(900));

        // With a device token stored, new access tokens come from the exchange.
        f.service.on("POST", "/api/v1/auth/app-token/exchange", FakeResponse::data(QJsonObject{{"access_token", "at-2"}}));
        QCOMPARE(runTask(f.repository->refreshAccessToken()), QStringLiteral("at-2"));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/app-token/exchange").first().jsonObject(),
                 QJsonObject({{"app_token", "app-secret-9"}}));
        // The refresh token from the sign-in is still stored, but it is not used while a device
        // token exists.
        QVERIFY(f.service.requestsTo("POST", "/api/v1/auth/refresh").isEmpty());
    }

    void signInWithSecondFactor()
    {
        SessionFixture f;
        QVERIFY(f.start());
        // One route serves both attempts, answering by the code it receives, so the second login
        // differs from the first just by its mfaCode.
        f.service.on("POST", "/api/v1/auth/login", [](const RecordedRequest& request) {
            return request.jsonObject().value("mfaCode") == "123456" ? FakeResponse::data(signInAnswer())
                                                                     : FakeResponse::error(401, "MFA", "mfa_required");
        });
        f.service.on("POST", "/api/v1/users/me/app-tokens", createdAppToken());
        try {
            runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), std::nullopt));
            QFAIL("a second factor was required");
        } catch (const AuthFailure& failure) {
            // The code, not the message, is what tells a missing second factor from a wrong
            // password.
            QCOMPARE(failure.code(), std::optional<QString>("mfa_required"));
        }
        // The refused first attempt must leave nothing behind that a later restore could take for
        // a session.
        QVERIFY(f.storeIsEmpty());
        const AuthUser user = runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), QStringLiteral("123456")));
        QCOMPARE(user.sub, QStringLiteral("u-refresh"));
    }

    void signInWithoutDeviceTokenLivesOnTheRefreshToken()
    {
        SessionFixture f;
        QVERIFY(f.start());
        // An empty host name drops the bracketed part of the device name, as the request checked
        // below shows.
        f.environment.setHostName(QString());
        f.service.on("POST", "/api/v1/auth/login", FakeResponse::data(signInAnswer()));
        // Registering the device is optional: its failure must not fail a sign-in that has already
        // succeeded.
        f.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(500, "boom"));
        runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), std::nullopt));
        // The device registration follows the login request, so it is the last one received.
        QCOMPARE(f.service.lastRequest().jsonObject(), QJsonObject({{"deviceName", "Korvane linux"}}));
        QCOMPARE(f.stored(SecureTokenStorage::appTokenKey), std::nullopt);

        f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::data(tokenAnswer("at-3", "rt-3")));
        QCOMPARE(runTask(f.repository->refreshAccessToken()), QStringLiteral("at-3"));
        // rt-1 came from the sign-in and is used up here: the answer brings rt-3, which has to
        // replace it for the next renewal.
        QCOMPARE(f.service.lastRequest().jsonObject(), QJsonObject({{"refresh_token", "rt-1"}}));
        QCOMPARE(f.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-3"));
    }

    // An answer no client can use is the service's fault: the user is told so, not that
    // the email or the password is wrong, and nothing of it is stored.
    void malformedSignInAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Takes a QJsonValue so that objects and lists go through one helper, which the row with a
        // list at the top level needs.
        const auto json = [](const QJsonValue& value) {
            return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
        };
        const QString token = tokenWithClaims({{"sub", "u-1"}});
        QTest::newRow("CR/LF in the access token") << json(tokenAnswer(token + "\r\nX-Injected: 1", "rt-1"));
        QTest::newRow("LF in the refresh token") << json(tokenAnswer(token, "rt-1\nrt-2"));
        // 0x7F is the control character that lies outside the range 0 to 31, so a check for small
        // values alone would let it through.
        QTest::newRow("control character in the access token") << json(tokenAnswer(token + QChar(0x7f), "rt-1"));
        // A usable access token is not enough: without a refresh token the answer is refused as a
        // whole.
        QTest::newRow("refresh token missing") << json(QJsonObject{{"access_token", token}});
        QTest::newRow("not an object") << json(QJsonArray{token});
        QTest::newRow("empty body") << QByteArray();
    }
    void malformedSignInAnswer()
    {
        QFETCH(QByteArray, body);
        SessionFixture f;
        QVERIFY(f.start());
        // The status is 200, so the refusal has to come from reading the body.
        f.service.on("POST", "/api/v1/auth/login", FakeResponse::raw(200, body, "application/json"));
        try {
            runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), std::nullopt));
            QFAIL("a malformed answer must fail");
        } catch (const Failure& failure) {
            // The kind Auth stands for refused credentials, which would blame the user for the
            // service's answer.
            QVERIFY(failure.kind() != FailureKind::Auth);
            QVERIFY(isInvalidAuthAnswer(failure));
            QCOMPARE(loginErrorMessage(failure, AppL10nFr()),
                QStringLiteral("Réponse invalide du service d'authentification. Réessayez dans quelques instants."));
            // The refused value never reaches a text shown or logged.
            QVERIFY(!failure.cause()->describe().contains("rt-"));
        }
        QVERIFY(f.storeIsEmpty());
        // The answer is checked before the device is registered, so no device token is created
        // with an access token that was refused.
        QVERIFY(f.service.requestsTo("POST", "/api/v1/users/me/app-tokens").isEmpty());
    }

    void deviceNames()
    {
        FakeEnvironment environment;
        environment.setHostName(QStringLiteral("poste-12"));
        QCOMPARE(defaultDeviceName(environment), QStringLiteral("Korvane linux (poste-12)"));
        environment.setHostName(QString());
        // Empty and absent differ: an empty host name still gives the platform, while std::nullopt
        // below gives the generic "Korvane appareil".
        QCOMPARE(defaultDeviceName(environment), QStringLiteral("Korvane linux"));
        environment.setHostName(std::nullopt);
        QCOMPARE(defaultDeviceName(environment), QStringLiteral("Korvane appareil"));
    }

    void signOutRevokesThenLogsOut()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
        // The space and the slash are there on purpose: sent unescaped, the slash would split the
        // id and address another path.
        f.store->setValue(SecureTokenStorage::appTokenIdKey, "app id/1");
        f.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        f.store->setValue(SecureTokenStorage::accessTokenKey, "at-1");
        f.service.on("DELETE", "/api/v1/users/me/app-tokens/:id", FakeResponse::noContent());
        f.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
        runTask(f.repository->logout());
        // Two requests in a fixed order: the device token is revoked first, then the session is
        // logged out with the refresh token.
        QCOMPARE(f.service.requests().size(), 2);
        QCOMPARE(f.service.requests().at(0).method, QByteArray("DELETE"));
        // The id stays one path segment.
        QCOMPARE(f.service.requests().at(0).rawPath, QByteArray("/api/v1/users/me/app-tokens/app%20id%2F1"));
        QCOMPARE(f.service.requests().at(1).path, QStringLiteral("/api/v1/auth/logout"));
        QCOMPARE(f.service.requests().at(1).jsonObject(), QJsonObject({{"refresh_token", "rt-1"}}));
        QVERIFY(f.storeIsEmpty());
    }

    void signOutWithoutTokensOrService()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.service.on("POST", "/api/v1/auth/logout", FakeResponse::error(500, "boom"));
        runTask(f.repository->logout());
        // No device token id is stored, so there is nothing to revoke and the logout is the single
        // request. Its 500 does not reach the caller.
        QCOMPARE(f.service.requests().size(), 1);
        QCOMPARE(f.service.lastRequest().jsonObject(), QJsonObject());
        // The raw bytes show that an empty JSON object is sent, rather than no body at all.
        QCOMPARE(f.service.lastRequest().body.trimmed(), QByteArray("{}"));

        // Unreachable service: the revocation and the logout fail, the storage is cleared
        // and the session holder ends signed out.
        SessionFixture g;
        QVERIFY(g.start());
        g.store->setValue(SecureTokenStorage::appTokenIdKey, "app-1");
        g.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        // The wildcards cover any method and path, so revocation and logout both lose their
        // connection.
        g.service.on("*", "/*", FakeResponse::dropConnection());
        // The cubit runs on the real repository here, so the check covers the state shown to the
        // user as well as the storage.
        AuthCubit cubit(*g.repository);
        runTask(cubit.logout());
        QVERIFY(cubit.is<Unauthenticated>());
        QVERIFY(g.storeIsEmpty());
    }

    void concurrentCallersShareOneExchange()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
        // The delay keeps the first exchange open while the second caller arrives. The second
        // answer is for the later pair of calls, and a third request would have none of its own.
        f.service.onSequence("POST", "/api/v1/auth/app-token/exchange",
            {FakeResponse::data(QJsonObject{{"access_token", "at-shared"}, {"expires_in", 60}}).withDelay(30),
             FakeResponse::error(503, "down").withDelay(30)});
        // Both tasks start when they are created, so the two calls overlap before either is waited
        // for. Running the first to its end before creating the second would test nothing shared.
        auto first = f.repository->refreshAccessToken();
        auto second = f.repository->refreshAccessToken();
        QCOMPARE(runTask(std::move(first)), QStringLiteral("at-shared"));
        QCOMPARE(runTask(std::move(second)), QStringLiteral("at-shared"));
        QCOMPARE(f.service.requests().size(), 1);

        // A later flight fails, for both callers alike.
        auto third = f.repository->refreshAccessToken();
        // The earlier result is not reused once its flight has landed: this pair makes one new
        // request, which brings the total to two.
        auto fourth = f.repository->refreshAccessToken();
        QVERIFY_THROWS_EXCEPTION(NetworkFailure, runTask(std::move(third)));
        QVERIFY_THROWS_EXCEPTION(NetworkFailure, runTask(std::move(fourth)));
        QCOMPARE(f.service.requests().size(), 2);
        // A 503 says nothing about the device token, so it stays for the next attempt; a 401 would
        // have cleared it.
        QCOMPARE(f.stored(SecureTokenStorage::appTokenKey), QStringLiteral("app-secret"));
    }

    void refusedDeviceTokenEndsTheSession()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
        // Stored to show that a refused device token does not fall back to it: it is cleared
        // together with the rest.
        f.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        f.service.on("POST", "/api/v1/auth/app-token/exchange", FakeResponse::error(401, "revoked"));
        try {
            runTask(f.repository->refreshAccessToken());
            QFAIL("a refused app token must fail");
        } catch (const AuthFailure& failure) {
            // The text is compared whole, so a change to its wording or accents has to be made
            // here too.
            QCOMPARE(failure.message(), QStringLiteral("Session de l'appareil revoquee. Veuillez vous reconnecter."));
        }
        QVERIFY(f.storeIsEmpty());
    }

    // A token holding a line break would add header lines to every request it rides in:
    // it is refused where it enters, whichever way that is.
    void tokensThatWouldAddHeaderLinesAreRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("sign-in answer") << "login";
        QTest::newRow("refresh answer") << "refresh";
        QTest::newRow("exchange answer") << "exchange";
        QTest::newRow("stored token") << "stored";
    }
    void tokensThatWouldAddHeaderLinesAreRefused()
    {
        QFETCH(QString, source);
        // The part before the line break, at-x, is what the last check searches for, so a token
        // cut at the break would be noticed as well.
        const QString injected = QStringLiteral("at-x\r\nX-Injected: 1");
        SessionFixture f;
        QVERIFY(f.start(true));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray{}));
        // All three ways of obtaining a token give the same bad one, so a renewal attempted later
        // by the client meets it too.
        f.service.on("POST", "/api/v1/auth/login", FakeResponse::data(tokenAnswer(injected, "rt-2")));
        f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::data(tokenAnswer(injected, "rt-2")));
        f.service.on("POST", "/api/v1/auth/app-token/exchange",
                     FakeResponse::data(QJsonObject{{"access_token", injected}}));
        if (source == "login") {
            const QString password = QStringLiteral("motdepasse");
            // The service's fault, not the user's: told as an invalid answer.
            QVERIFY_THROWS_EXCEPTION(
                UnknownFailure, runTask(f.repository->login(QStringLiteral("j@x.fr"), password, std::nullopt)));
            QVERIFY(f.storeIsEmpty());
        } else if (source == "refresh") {
            f.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
            try {
                runTask(f.repository->refreshAccessToken());
                QFAIL("a token with a line break must be refused");
            } catch (const Failure& failure) {
                QVERIFY(isInvalidAuthAnswer(failure));
            }
            // rt-1 and not rt-2: a refused answer is dropped whole, including the refresh token in
            // it that has nothing wrong.
            QCOMPARE(f.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
        } else if (source == "exchange") {
            f.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
            // Just std::exception is expected, because an unusable exchange answer need not arrive
            // as a Failure.
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(f.repository->refreshAccessToken()));
        } else {
            // Written straight to the store, this token skips the checks made on answers, which
            // leaves the sending side to deal with it.
            f.store->setValue(SecureTokenStorage::accessTokenKey, injected);
        }
        // In the stored case the value is still there because nothing has removed it. In the other
        // three cases no access token may have been written.
        QCOMPARE(f.stored(SecureTokenStorage::accessTokenKey),
                 source == "stored" ? std::optional(injected) : std::nullopt);

        // Whatever the client holds now, what it sends carries no line of the token's making.
        try {
            // Whether the request succeeds is not the question, so a Failure is swallowed; the
            // checks below look at what was sent.
            runTask(f.client->get(QStringLiteral("/api/v1/drives")));
        } catch (const Failure&) {
        }
        // Without this check an empty log would let the loop below pass without testing anything.
        // The log also holds the sign-in or renewal made above.
        QVERIFY(!f.service.requests().isEmpty());
        for (const RecordedRequest& request : f.service.requests()) {
            QVERIFY(!request.hasHeader("x-injected"));
            QVERIFY(!request.header("authorization").contains("at-x"));
        }
    }

    // An expires_in out of any sane range must neither overflow a date nor make the token
    // look expired, which would renew it before every request.
    void unusableLifetimesAreClampedOrIgnored_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("expiresIn");
        // Counted from the fixture's clock.
        QTest::addColumn<qint64>("storedAfterSecs"); // -1: no expiry stored
        // 365 days are 31,536,000 seconds, the longest lifetime the rows expect to see stored.
        const qint64 year = 365LL * 24 * 3600;
        QTest::newRow("sign-in, negative") << "login" << -5.0 << -1LL;
        // 1e18 still fits a 64-bit integer, but not once seconds are turned into milliseconds.
        // 1e300 does not fit at all, so it has to be limited while it is still a double.
        QTest::newRow("sign-in, 1e18") << "login" << 1e18 << year;
        QTest::newRow("sign-in, 1e300") << "login" << 1e300 << year;
        QTest::newRow("exchange, negative") << "exchange" << -5.0 << -1LL;
        QTest::newRow("exchange, 1e300") << "exchange" << 1e300 << year;
    }
    void unusableLifetimesAreClampedOrIgnored()
    {
        QFETCH(QString, source);
        QFETCH(double, expiresIn);
        QFETCH(qint64, storedAfterSecs);
        SessionFixture f;
        QVERIFY(f.start(true));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray{}));
        const QString accessToken = tokenWithClaims({{"sub", "u1"}});
        if (source == "login") {
            QJsonObject answer = tokenAnswer(accessToken, "rt-1");
            // Replaces the lifetime that tokenAnswer has put in.
            answer.insert("expires_in", expiresIn);
            f.service.on("POST", "/api/v1/auth/login", FakeResponse::data(answer));
            runTask(f.repository->login(QStringLiteral("j@x.fr"), QStringLiteral("motdepasse"), std::nullopt));
        } else {
            f.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
            f.service.on("POST", "/api/v1/auth/app-token/exchange",
                         FakeResponse::data(QJsonObject{{"access_token", accessToken}, {"expires_in", expiresIn}}));
            QCOMPARE(runTask(f.repository->refreshAccessToken()), accessToken);
        }
        // The lifetime affects the expiry alone: the token itself was accepted above, whatever its
        // expires_in.
        const std::optional<QString> stored = f.stored(SecureTokenStorage::accessTokenExpiryKey);
        if (storedAfterSecs < 0)
            QCOMPARE(stored, std::nullopt);
        else
            QCOMPARE(parseIsoDateTime(stored.value_or(QString())), f.clock.nowUtc().addSecs(storedAfterSecs));

        // Drops the sign-in or exchange from the log, so that the count below covers the two reads
        // alone.
        f.service.clearLog();
        runTask(f.client->get(QStringLiteral("/api/v1/drives")));
        runTask(f.client->get(QStringLiteral("/api/v1/drives")));
        QCOMPARE(f.service.requests().size(), 2); // no renewal before either
        // The token sent is the one just received, so an odd lifetime did not make the client
        // discard it.
        QCOMPARE(f.service.lastRequest().header("authorization"), "Bearer " + accessToken.toUtf8());
    }

    void refreshWithoutRefreshTokenKeepsTheSession()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.store->setValue(SecureTokenStorage::accessTokenKey, "at-1");
        // Having no refresh token is not the same as having it refused: the error is a
        // NetworkFailure, the access token stays and nothing is sent.
        QVERIFY_THROWS_EXCEPTION(NetworkFailure, runTask(f.repository->refreshAccessToken()));
        QCOMPARE(f.stored(SecureTokenStorage::accessTokenKey), QStringLiteral("at-1"));
        QVERIFY(f.service.requests().isEmpty());

        f.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        SessionFixture g;
        QVERIFY(g.start());
        g.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        // Here the service itself rejects the token, and that ends the session: AuthFailure is
        // thrown and the storage is emptied.
        g.service.on("POST", "/api/v1/auth/refresh", FakeResponse::error(401, "expired"));
        QVERIFY_THROWS_EXCEPTION(AuthFailure, runTask(g.repository->refreshAccessToken()));
        QVERIFY(g.storeIsEmpty());
    }
};

KORVANE_TEST(AuthRepositorySessionTest)

#include "auth_repository_session_test.moc"

/*
 * Checks what restoring a session yields, stores and sends for combinations of stored tokens and
 * service answers. A table names the starting tokens, the answer of three endpoints and the
 * expected outcome; one test body builds a SessionFixture from the row, runs restoreSession and
 * compares result, storage and order of requests. The rows show two separate paths: with a device
 * token stored the exchange is used, otherwise the stored access token and then the refresh token.
 * A last test covers how token lifetimes become stored expiry times.
 */
#include "core/common/iso_date.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QHash>
#include <QJsonObject>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kAppToken = QStringLiteral("app-secret-1");
const QString kRefreshToken = QStringLiteral("rt-1");

// "sub" gives claims from which a user can be built when the service is down; "nosub" decodes but
// gives no user. Any other kind yields an empty text.
QString storedAccessToken(const QString& kind)
{
    if (kind == "sub")
        return tokenWithClaims({{"sub", "u-claims"}, {"username", "claims-user"}, {"tenant_tier", "PRO"}});
    if (kind == "nosub")
        return tokenWithClaims({{"username", "x"}});
    return {};
}

// Has no tenant_tier claim, unlike the stored token. That shows in the expected tiers: BUSINESS
// comes from the profile, LIBRE is the default when the profile fails.
QString exchangedAccessToken() { return tokenWithClaims({{"sub", "u-exch"}, {"username", "exch-user"}}); }

FakeResponse exchangeAnswer(const QString& kind)
{
    if (kind == "ok")
        return FakeResponse::data(QJsonObject{{"access_token", exchangedAccessToken()}, {"token_type", "Bearer"}, {"expires_in", 900}});
    if (kind == "401")
        return FakeResponse::error(401, "revoked");
    // Carries an error code and a message, as a refusal by policy does; it must surface as an
    // error and not be taken for a revoked token.
    if (kind == "403")
        return FakeResponse::json(403, QJsonObject{{"error", "access_policy_denied"}, {"message", "Réseau non autorisé"}});
    if (kind == "503")
        return FakeResponse::error(503, "down");
    return FakeResponse::data(QJsonObject{{"token_type", "Bearer"}}); // malformed
}

FakeResponse refreshAnswer(const QString& kind)
{
    if (kind == "ok")
        return FakeResponse::data(tokenAnswer(refreshedAccessToken(), "rt-2"));
    if (kind == "401")
        return FakeResponse::error(401, "invalid", "invalid_refresh");
    if (kind == "503")
        return FakeResponse::error(503, "down");
    return FakeResponse::data(QJsonObject{{"access_token", 5}}); // malformed
}

// "x" exchange, "m" profile, "r" refresh, in the order the service saw them.
QString requestTrail(const FakeService& service)
{
    // An unexpected path is added as it is, so a request nobody planned makes the comparison fail
    // and names itself.
    QStringList trail;
    for (const RecordedRequest& request : service.requests()) {
        if (request.path == "/api/v1/auth/app-token/exchange")
            trail << "x";
        else if (request.path == "/api/v1/users/me")
            trail << "m";
        else if (request.path == "/api/v1/auth/refresh")
            trail << "r";
        else
            trail << request.path;
    }
    return trail.join(',');
}

} // namespace

class AuthRepositoryRestoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty exchange or refresh column means that no answer is set up for that endpoint. An
    // empty accessToken means that none is stored.
    void restoreOutcomes_data()
    {
        QTest::addColumn<bool>("appToken");
        QTest::addColumn<bool>("refreshToken");
        QTest::addColumn<QString>("accessToken"); // "", "sub", "nosub"
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("result"); // "none", "<sub>/<name>/<tier>", "throw:<kind>"
        QTest::addColumn<QString>("storage"); // untouched, cleared, kept, newAccess, newTokens
        QTest::addColumn<QString>("trail");

        // clang-format off
        QTest::newRow("app token, exchange ok, profile read")
            << true << true << "sub" << "ok" << "ok" << "" << "u-profile/Jeanne Martin/BUSINESS" << "newAccess" << "x,m";
        // The user comes from the claims of the new token, not from the stored one, whose sub is
        // u-claims and tier PRO.
        QTest::newRow("app token, exchange ok, profile fails")
            << true << true << "sub" << "ok" << "500" << "" << "u-exch/exch-user/LIBRE" << "newAccess" << "x,m";
        // A 401 means the device token is refused: everything stored is cleared, and the refresh
        // token, though present, is not tried.
        QTest::newRow("app token, exchange 401")
            << true << true << "sub" << "401" << "ok" << "" << "none" << "cleared" << "x";
        QTest::newRow("app token, exchange 403 policy")
            << true << true << "sub" << "403" << "ok" << "" << "throw:Forbidden" << "kept" << "x";
        // An outage does not sign the user out: the claims of the old access token stand in and
        // the storage is kept.
        QTest::newRow("app token, exchange 503, stored claims")
            << true << true << "sub" << "503" << "ok" << "" << "u-claims/claims-user/PRO" << "kept" << "x";
        // Without a sub there is nobody to fall back to, so the outage itself is reported, here as
        // Network. The same 503 from the refresh endpoint is reported as Server.
        QTest::newRow("app token, exchange 503, no claims")
            << true << true << "nosub" << "503" << "ok" << "" << "throw:Network" << "kept" << "x";
        // No fallback to the stored claims here, although they would give a user: an unreadable
        // exchange answer is thrown on, as something other than a Failure.
        QTest::newRow("app token, exchange malformed")
            << true << true << "sub" << "malformed" << "ok" << "" << "throw:other" << "kept" << "x";
        QTest::newRow("nothing stored")
            << false << false << "" << "" << "ok" << "ok" << "none" << "untouched" << "";
        // An access token on its own does not count as a session, and no request is made to find
        // out.
        QTest::newRow("access token without refresh token")
            << false << false << "sub" << "" << "ok" << "ok" << "none" << "untouched" << "";
        // The profile answer is the one of the first row, yet the tier is PRO and not BUSINESS:
        // the tenant_tier of the stored access token takes precedence over the profile.
        QTest::newRow("refresh and access token, profile read")
            << false << true << "sub" << "" << "ok" << "ok" << "u-profile/Jeanne Martin/PRO" << "untouched" << "m";
        // After the refresh the user is built from the new token's claims; the trail has no second
        // profile read.
        QTest::newRow("profile fails, refresh ok")
            << false << true << "sub" << "" << "500" << "ok" << "u-refresh/refreshed/ZENTHAR" << "newTokens" << "m,r";
        // With no access token to send, the profile is skipped and the refresh comes first.
        QTest::newRow("no access token, refresh ok")
            << false << true << "" << "" << "ok" << "ok" << "u-refresh/refreshed/ZENTHAR" << "newTokens" << "r";
        // The stored claims would still give a user, but a refused refresh token ends the session
        // and clears the storage.
        QTest::newRow("refresh 401")
            << false << true << "sub" << "" << "500" << "401" << "none" << "cleared" << "m,r";
        QTest::newRow("refresh 503, stored claims")
            << false << true << "sub" << "" << "500" << "503" << "u-claims/claims-user/PRO" << "kept" << "m,r";
        QTest::newRow("refresh 503, no claims")
            << false << true << "" << "" << "ok" << "503" << "throw:Server" << "kept" << "r";
        // An unreadable refresh answer gives no user and throws nothing, but keeps the tokens, so
        // a later start can try again.
        QTest::newRow("refresh malformed")
            << false << true << "sub" << "" << "500" << "malformed" << "none" << "kept" << "m,r";
        // clang-format on
    }

    void restoreOutcomes()
    {
        QFETCH(bool, appToken);
        QFETCH(bool, refreshToken);
        QFETCH(QString, accessToken);
        QFETCH(QString, exchange);
        QFETCH(QString, profile);
        QFETCH(QString, refresh);
        QFETCH(QString, result);
        QFETCH(QString, storage);
        QFETCH(QString, trail);

        SessionFixture f;
        QVERIFY(f.start());
        if (appToken) {
            f.store->setValue(SecureTokenStorage::appTokenKey, kAppToken);
            f.store->setValue(SecureTokenStorage::appTokenIdKey, "app-id-1");
        }
        if (refreshToken)
            f.store->setValue(SecureTokenStorage::refreshTokenKey, kRefreshToken);
        if (!accessToken.isEmpty())
            f.store->setValue(SecureTokenStorage::accessTokenKey, storedAccessToken(accessToken));
        // Taken after the tokens are stored and before the restore, this is what "kept" compares
        // against. The lambda is called on the spot so that the snapshot can be const.
        const QHash<QString, std::optional<QString>> before = [&] {
            QHash<QString, std::optional<QString>> values;
            for (const QString& key : f.store->keys())
                values.insert(key, f.store->value(key));
            return values;
        }();
        if (!exchange.isEmpty())
            f.service.on("POST", "/api/v1/auth/app-token/exchange", exchangeAnswer(exchange));
        // The profile endpoint has an answer in each row; where it must not be called, the trail
        // shows it.
        f.service.on("GET", "/api/v1/users/me",
                     profile == "ok" ? FakeResponse::data(profileJson()) : FakeResponse::error(500, "boom"));
        if (!refresh.isEmpty())
            f.service.on("POST", "/api/v1/auth/refresh", refreshAnswer(refresh));

        std::optional<AuthUser> user;
        QString thrown;
        try {
            user = runTask(f.repository->restoreSession());
        } catch (const Failure& failure) {
            // Cuts the kind's name down to the form used in the table, so NetworkFailure is
            // compared as Network.
            thrown = QString::fromLatin1(Failure::kindName(failure.kind())).remove(QStringLiteral("Failure"));
        } catch (const std::exception&) {
            thrown = "other";
        }

        // A restore that threw leaves user empty as well, so the absence of an exception has to be
        // checked first.
        if (result == "none") {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QVERIFY(!user);
        } else if (result.startsWith("throw:")) {
            // "throw:" has six characters, so mid(6) of "throw:Network" leaves "Network".
            QCOMPARE(thrown, result.mid(6));
        } else {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QVERIFY(user);
            QCOMPARE(user->sub + '/' + user->name + '/' + user->tenantTier, result);
        }

        // Stricter than "kept": the log may hold nothing but reads, so writing back an equal value
        // would fail too.
        if (storage == "untouched") {
            for (const QString& operation : f.store->operations())
                QVERIFY2(operation.startsWith("read"), qPrintable(operation));
        } else if (storage == "cleared") {
            QVERIFY(f.storeIsEmpty());
        } else if (storage == "kept") {
            // Looks at the keys that were present before the restore and expects their old values.
            for (auto it = before.begin(); it != before.end(); ++it)
                QCOMPARE(f.stored(it.key()), it.value());
        } else if (storage == "newAccess") {
            // An exchange renews the access token alone; the refresh token and the device token
            // must survive it.
            QCOMPARE(f.stored(SecureTokenStorage::accessTokenKey), exchangedAccessToken());
            QCOMPARE(f.stored(SecureTokenStorage::refreshTokenKey), kRefreshToken);
            QCOMPARE(f.stored(SecureTokenStorage::appTokenKey), kAppToken);
        } else if (storage == "newTokens") {
            // A refresh replaces both tokens. Keeping rt-1 would leave the client with a refresh
            // token that the service has already exchanged for rt-2.
            QCOMPARE(f.stored(SecureTokenStorage::accessTokenKey), refreshedAccessToken());
            QCOMPARE(f.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-2"));
        }
        QCOMPARE(requestTrail(f.service), trail);
        // The trail matched above, so the list has an entry when first() is called. The whole body
        // is compared, which also rules out extra fields.
        if (trail.contains('x'))
            QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/app-token/exchange").first().jsonObject(),
                     QJsonObject({{"app_token", kAppToken}}));
        if (trail.contains('r'))
            QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/refresh").first().jsonObject(),
                     QJsonObject({{"refresh_token", kRefreshToken}}));
    }

    void tokenExpiries()
    {
        SessionFixture f;
        QVERIFY(f.start());
        f.store->setValue(SecureTokenStorage::refreshTokenKey, kRefreshToken);
        // The std::nullopt leaves expires_in out of the answer.
        f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::data(tokenAnswer(refreshedAccessToken(), "rt-2", std::nullopt)));
        QCOMPARE(runTask(f.repository->refreshAccessToken()), refreshedAccessToken());
        // No expires_in: the token expires at receipt.
        QCOMPARE(parseIsoDateTime(*f.stored(SecureTokenStorage::accessTokenExpiryKey)), f.clock.nowUtc());

        SessionFixture g;
        QVERIFY(g.start());
        g.store->setValue(SecureTokenStorage::appTokenKey, kAppToken);
        // An expiry from the earlier token is stored on purpose: it must be removed, or the new
        // token would be judged by the old date.
        g.store->setValue(SecureTokenStorage::accessTokenExpiryKey, "2030-01-01T00:00:00.000Z");
        g.service.on("POST", "/api/v1/auth/app-token/exchange",
                     FakeResponse::data(QJsonObject{{"access_token", exchangedAccessToken()}, {"expires_in", 0}}));
        QCOMPARE(runTask(g.repository->refreshAccessToken()), exchangedAccessToken());
        // An exchange without a positive expires_in stores no expiry.
        QCOMPARE(g.stored(SecureTokenStorage::accessTokenExpiryKey), std::nullopt);

        SessionFixture h;
        QVERIFY(h.start());
        h.store->setValue(SecureTokenStorage::appTokenKey, kAppToken);
        // A fractional lifetime is cut down, not rounded: 60.9 is stored as 60 seconds after the
        // fixture's clock.
        h.service.on("POST", "/api/v1/auth/app-token/exchange",
                     FakeResponse::data(QJsonObject{{"access_token", exchangedAccessToken()}, {"expires_in", 60.9}}));
        runTask(h.repository->refreshAccessToken());
        QCOMPARE(parseIsoDateTime(*h.stored(SecureTokenStorage::accessTokenExpiryKey)), h.clock.nowUtc().addSecs(60));
    }
};

KORVANE_TEST(AuthRepositoryRestoreTest)

#include "auth_repository_restore_test.moc"

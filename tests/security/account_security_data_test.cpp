/*
 * Checks how the account security repository turns HTTP answers into domain values, and how the
 * domain values apply their own rules. The first class starts a fresh AccountFixture in each test,
 * usually registers a canned answer after start(), calls the repository and compares the result or
 * the request that arrived. The second needs no service and runs tables of inputs through
 * validation and display functions. In the table-driven tests Qt Test calls the method ending in
 * _data first, then the like-named test once per row, so the column names and types must match the
 * QFETCH lines.
 */
#include "account_fixture.h"
#include "core/common/json_reader.h"
#include "features/security/domain/active_session.h"
#include "features/security/domain/avatar_url_rule.h"
#include "features/security/domain/mfa_enrollment.h"
#include "features/security/domain/password_policy.h"
#include "services/network/user_agent.h"
#include "shared_models/failure.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace korvane;
using korvane::test::AccountFixture;
using korvane::test::FakeResponse;
using korvane::test::runTask;

namespace {

// Sends the bytes exactly as written, which lets a row answer with a bare array, both spellings of
// a member or a value of the wrong type.
FakeResponse rawJson(const QByteArray& body)
{
    return FakeResponse::raw(200, body, QByteArrayLiteral("application/json"));
}

} // namespace

// The account security calls against the loopback service: paths, bodies and how the
// answers are read.
class SecurityRemoteDatasourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void profileIsReadFromEitherEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<UserProfileInfo>("expected");
        // Expected result of the first two rows: the blank phone counts as no value, the bio loses
        // its outer spaces, and the sms preference is dropped because its value is text and not a
        // boolean.
        UserProfileInfo full;
        full.userId = QStringLiteral("u1");
        full.avatarUrl = QStringLiteral("https://cdn.exemple.fr/a.png");
        full.bio = QStringLiteral("Bonjour");
        full.notificationPrefs = { { QStringLiteral("email"), true }, { QStringLiteral("push"), false } };
        const QByteArray object
            = "{\"userId\":\"u1\",\"avatarUrl\":\"https://cdn.exemple.fr/a.png\",\"phone\":\"  \","
              "\"bio\":\"  Bonjour \",\"notificationPrefs\":{\"email\":true,\"push\":false,\"sms\":\"yes\"}}";
        QTest::newRow("under data") << QByteArray("{\"data\":" + object + "}") << full;
        QTest::newRow("bare") << object << full;

        // Here the camel-case avatar address wins over the snake-case one, the null userId gives
        // way to user_id, and the number 33612 is read as the text "33612".
        UserProfileInfo preferred;
        preferred.userId = QStringLiteral("u9");
        preferred.avatarUrl = QStringLiteral("https://x");
        preferred.phone = QStringLiteral("33612");
        preferred.notificationPrefs = { { QStringLiteral("a"), true } };
        QTest::newRow("camel case first, snake case as fallback, numbers as text") << QByteArray(
            "{\"avatarUrl\":\"https://x\",\"avatar_url\":\"https://y\",\"userId\":null,\"user_id\":\"u9\","
            "\"phone\":33612,\"notification_prefs\":{\"a\":true}}") << preferred;
        // A body of the wrong shape gives an empty profile, not an error; the same goes for the
        // next row.
        QTest::newRow("array body") << QByteArray("[1,2]") << UserProfileInfo {};
        QTest::newRow("data that is no object") << QByteArray("{\"data\":\"x\"}") << UserProfileInfo {};
    }

    void profileIsReadFromEitherEnvelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(UserProfileInfo, expected);
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("GET", QStringLiteral("/api/v1/profile/me"), rawJson(body));
        QCOMPARE(runTask(f.repository->getProfile()), expected);
    }

    // The service reads the members in this order; each text goes as given.
    void profileUpdateSendsTheFiveMembersInOrder()
    {
        AccountFixture f;
        QVERIFY(f.start());
        // The arguments go in as avatar, bio, locale, phone and time zone, while the body has the
        // bio last. A null phone is sent as an empty text, not left out.
        const UserProfileInfo saved = runTask(f.repository->updateProfile(QStringLiteral("https://a/é.png"),
            QStringLiteral("Bio \"citée\""), QStringLiteral("fr"), QString(), QStringLiteral("Europe/Paris")));
        const auto puts = f.service.requestsTo("PUT", QStringLiteral("/api/v1/profile/me"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().header("content-type"), QByteArray("application/json"));
        // Compared as text because a QJsonObject sorts its keys, so parsing the body would hide
        // the order of the members.
        QCOMPARE(QString::fromUtf8(puts.first().body),
            QStringLiteral(
                "{\"avatarUrl\":\"https://a/é.png\",\"locale\":\"fr\",\"timezone\":\"Europe/Paris\",\"phone\":\"\","
                "\"bio\":\"Bio \\\"citée\\\"\"}"));
        QCOMPARE(saved.bio, std::optional<QString>(QStringLiteral("Bio \"citée\"")));
        QVERIFY(!saved.phone);
    }

    void sessionsAreReadFromEitherArray_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("bare array") << QByteArray("[{\"id\":\"a\"},{\"id\":\"b\"}]") << QStringList { "a", "b" };
        QTest::newRow("under data") << QByteArray("{\"data\":[{\"id\":\"a\"}]}") << QStringList { "a" };
        // None of the three can be listed: a number is no object, the second has no id and the
        // third has an empty one. They are skipped without an error.
        QTest::newRow("no element usable") << QByteArray("[3,{\"device\":\"PC\"},{\"id\":\"\"}]") << QStringList {};
        QTest::newRow("no array") << QByteArray("{\"data\":{\"id\":\"a\"}}") << QStringList {};
    }

    void sessionsAreReadFromEitherArray()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("GET", QStringLiteral("/api/v1/sessions"), rawJson(body));
        QStringList read;
        for (const ActiveSession& session : runTask(f.repository->listSessions()))
            read << session.id;
        QCOMPARE(read, ids);
    }

    void sessionMembersPreferSnakeCaseAndTimesAreLocal()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("GET", QStringLiteral("/api/v1/sessions"),
            rawJson("[{\"id\":7,\"ip_address\":\" 10.0.0.1 \",\"ipAddress\":\"10.9.9.9\",\"userAgent\":\"UA\","
                    "\"issued_at\":\"2025-03-01T08:00:00Z\",\"last_seen_at\":\"hier\",\"lastSeenAt\":\"2025-03-02T08:"
                    "00:00Z\","
                    "\"expires_at\":1741000000,\"current\":\"true\"}]"));
        const QList<ActiveSession> sessions = runTask(f.repository->listSessions());
        QCOMPARE(sessions.size(), 1);
        const ActiveSession& session = sessions.first();
        // The numeric id 7 becomes text; the address comes from the snake-case member, trimmed,
        // although a camel-case one is there too; the user agent has only the camel-case spelling
        // and is still found.
        QCOMPARE(session.id, QStringLiteral("7"));
        QCOMPARE(session.ipAddress, std::optional<QString>(QStringLiteral("10.0.0.1")));
        QCOMPARE(session.userAgent, std::optional<QString>(QStringLiteral("UA")));
        QVERIFY(session.issuedAt);
        QCOMPARE(session.issuedAt->timeSpec(), Qt::LocalTime);
        // Compared in UTC, so the result does not depend on the time zone of the machine that runs
        // the test.
        QCOMPARE(session.issuedAt->toUTC(), QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
        // The snake-case member was present, so its unreadable text wins and no time is set.
        QVERIFY(!session.lastSeenAt);
        // A number is not read as an expiry time, and the text "true" does not mark the session as
        // current.
        QVERIFY(!session.expiresAt);
        QVERIFY(!session.current);
    }

    void mfaAnswers()
    {
        AccountFixture f;
        QVERIFY(f.start());
        // The text "true" does not count as enabled; the bare boolean in the next answer does.
        // Registering the same method and path again replaces the earlier answer.
        f.service.on("GET", QStringLiteral("/api/v1/auth/mfa/status"), rawJson("{\"data\":{\"enabled\":\"true\"}}"));
        QVERIFY(!runTask(f.repository->isMfaEnabled()));
        f.service.on("GET", QStringLiteral("/api/v1/auth/mfa/status"), rawJson("{\"enabled\":true}"));
        QVERIFY(runTask(f.repository->isMfaEnabled()));

        // The secret keeps its surrounding spaces, unlike the profile's bio, which is trimmed.
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/enroll"),
            rawJson("{\"data\":{\"secret\":\" ABCD \",\"otpauthUri\":\"otpauth://totp/x\"}}"));
        QCOMPARE(runTask(f.repository->beginMfaEnrollment()),
            (MfaEnrollment { QStringLiteral(" ABCD "), QStringLiteral("otpauth://totp/x") }));
        // Missing members give an empty enrolment and no exception, so a normal return is no proof
        // that a secret was received.
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/enroll"), rawJson("{}"));
        QCOMPARE(runTask(f.repository->beginMfaEnrollment()), MfaEnrollment {});

        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/verify"), FakeResponse::noContent());
        runTask(f.repository->confirmMfaEnrollment(QStringLiteral("654321")));
        QCOMPARE(f.service.lastRequest().jsonObject(), (QJsonObject { { "code", "654321" } }));
    }

    void recoveryStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("formatError");
        // The fraction is cut: 3.7 gives 3.
        QTest::newRow("fractional count") << QByteArray("{\"remaining\":3.7}") << 3 << false << false;
        QTest::newRow("low under data") << QByteArray("{\"data\":{\"remaining\":2,\"low\":true}}") << 2 << true
                                        << false;
        QTest::newRow("low as text") << QByteArray("{\"remaining\":2,\"low\":\"true\"}") << 2 << false << false;
        // A missing count and a null one both read as 0, but a count given as text is a format
        // error. In that last row the expected numbers are not compared.
        QTest::newRow("nothing") << QByteArray("{}") << 0 << false << false;
        QTest::newRow("null count") << QByteArray("{\"remaining\":null}") << 0 << false << false;
        QTest::newRow("count as text") << QByteArray("{\"remaining\":\"3\"}") << 0 << false << true;
    }

    void recoveryStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, remaining);
        QFETCH(bool, low);
        QFETCH(bool, formatError);
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("GET", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), rawJson(body));
        // Both outcomes are checked against the row: a normal return fails where an error is
        // expected, and a caught format error fails where it is not. QVERIFY leaves the test
        // method on failure, so the comparison is not reached in the first case.
        try {
            const RecoveryCodesStatus status = runTask(f.repository->recoveryCodesStatus());
            QVERIFY(!formatError);
            QCOMPARE(status, (RecoveryCodesStatus { low, remaining }));
        } catch (const json::JsonFormatError&) {
            QVERIFY(formatError);
        }
    }

    void recoveryCodesKeepOnlyTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("codes");
        // Texts are kept in their order; the number and the null are dropped without failing the
        // whole batch.
        QTest::newRow("mixed") << QByteArray("{\"codes\":[\"a\",1,\"b\",null]}") << QStringList { "a", "b" };
        QTest::newRow("not a list") << QByteArray("{\"codes\":\"a\"}") << QStringList {};
    }

    void recoveryCodesKeepOnlyTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, codes);
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), rawJson(body));
        QCOMPARE(runTask(f.repository->regenerateRecoveryCodes()), codes);
    }

    // An id from the service is one path segment, whatever it holds.
    void revocationPathsAndCount()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("DELETE", QStringLiteral("/api/v1/sessions/:id"), FakeResponse::noContent());
        runTask(f.repository->revokeSession(QStringLiteral("a/../b?c")));
        // The id must fill one segment: each slash becomes %2F and the question mark %3F, while
        // the dots need no encoding.
        QCOMPARE(f.service.lastRequest().rawPath, QByteArray("/api/v1/sessions/a%2F..%2Fb%3Fc"));
        // A lone ".." has nothing to encode and would mean the parent path, so it is refused as
        // invalid input.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.repository->revokeSession(QStringLiteral(".."))));

        // The count may sit under data. An answer without a body counts as 0, while a count given
        // as text throws, as with the recovery codes.
        f.service.on("DELETE", QStringLiteral("/api/v1/sessions"), rawJson("{\"data\":{\"revoked\":2}}"));
        QCOMPARE(runTask(f.repository->revokeOtherSessions()), 2);
        f.service.on("DELETE", QStringLiteral("/api/v1/sessions"), FakeResponse::noContent());
        QCOMPARE(runTask(f.repository->revokeOtherSessions()), 0);
        f.service.on("DELETE", QStringLiteral("/api/v1/sessions"), rawJson("{\"revoked\":\"2\"}"));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.repository->revokeOtherSessions()));
    }

    void errorsArriveAsFailures()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on(
            "GET", QStringLiteral("/api/v1/profile/me"), FakeResponse::error(503, QStringLiteral("maintenance")));
        QVERIFY_THROWS_EXCEPTION(ServerFailure, runTask(f.repository->getProfile()));
    }

    // The client names itself, so the sessions list recognises this application.
    void everyRequestCarriesTheApplicationsUserAgent()
    {
        AccountFixture f;
        QVERIFY(f.start());
        runTask(f.repository->listSessions());
        const QByteArray userAgent = f.service.lastRequest().header("user-agent");
        // "Korvane/" is 8 characters, so a longer value shows that something follows the slash.
        QVERIFY2(userAgent.startsWith("Korvane/") && userAgent.size() > 8, userAgent.constData());
        QCOMPARE(userAgent, UserAgent::header());
        ActiveSession own;
        own.userAgent = QString::fromLatin1(userAgent);
        QCOMPARE(own.displayDevice(), QStringLiteral("Application Korvane"));
    }
};

// The rules of the domain values.
class AccountSecurityRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordPolicy_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Eight characters with a capital, a digit and a special one, so it has the shortest
        // accepted length; adding 120 gives the longest, 128. An expected message that is empty
        // means accepted.
        const QString valid8 = QStringLiteral("Abcdef1!");
        QTest::newRow("8 characters, all rules") << valid8 << QString();
        QTest::newRow("128 characters") << valid8 + QString(120, QLatin1Char('x')) << QString();
        QTest::newRow("empty") << QString() << QStringLiteral("Le nouveau mot de passe est obligatoire.");
        QTest::newRow("7 characters") << QStringLiteral("Abcde1!")
                                      << QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.");
        // 129 small letters also lack a capital and a digit, yet the length message is the one
        // returned: length is checked before the character classes.
        QTest::newRow("129 characters, no capital either")
            << QString(129, QLatin1Char('a')) << QStringLiteral("Le mot de passe ne peut pas dépasser 128 caractères.");
        // An accented capital does not meet the rule for a capital letter, though QChar would
        // class it as upper case.
        QTest::newRow("only capital accented")
            << QStringLiteral("Ébcdef1!abc") << QStringLiteral("Le mot de passe doit contenir au moins une majuscule.");
        QTest::newRow("no digit") << QStringLiteral("Abcdefg!")
                                  << QStringLiteral("Le mot de passe doit contenir au moins un chiffre.");
        QTest::newRow("blank is no special") << QStringLiteral("Abcdef1 x")
                                             << QStringLiteral("Le mot de passe doit contenir au moins un caractère "
                                                               "spécial (par exemple ! @ # $ %).");
        QTest::newRow("tilde is no special") << QStringLiteral("Abcdef1~x")
                                             << QStringLiteral("Le mot de passe doit contenir au moins un caractère "
                                                               "spécial (par exemple ! @ # $ %).");
        // A backslash does count as special. In the row after it, four plain characters, a
        // surrogate pair and two letters make 4 + 2 + 2 = 8 units; counted as code points there
        // would be 7, one too few.
        QTest::newRow("backslash is special") << QStringLiteral("Abcdef1\\") << QString();
        // Eight UTF-16 code units: the emoji counts twice.
        QTest::newRow("length in code units") << QStringLiteral("A1!a\U0001F600aa") << QString();
    }

    void passwordPolicy()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        // validate() returns no value for an accepted password; that becomes an empty text, which
        // equals the empty expectation of the row.
        QCOMPARE(PasswordPolicy::validate(password).value_or(QString()), message);
    }

    void displayDevice_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<QString>("label");
        // Holds both the Chrome and the Safari token, and the Edge and Opera rows build on it, so
        // the order of the checks decides: Edge and Opera must come before Chrome, and Chrome
        // before Safari.
        const QString chrome = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                                              "like Gecko) Chrome/120.0 Safari/537.36");
        QTest::newRow("device name first")
            << QStringLiteral(" Poste de Jeanne ") << chrome << QStringLiteral("Poste de Jeanne");
        QTest::newRow("blank device, no agent")
            << QStringLiteral("  ") << QString() << QStringLiteral("Appareil inconnu");
        QTest::newRow("edge before chrome")
            << QString() << chrome + QStringLiteral(" Edg/120.0") << QStringLiteral("Microsoft Edge");
        QTest::newRow("opera") << QString() << chrome + QStringLiteral(" OPR/105") << QStringLiteral("Opera");
        QTest::newRow("chrome") << QString() << chrome << QStringLiteral("Google Chrome");
        QTest::newRow("firefox") << QString() << QStringLiteral("Mozilla/5.0 Firefox/121.0")
                                 << QStringLiteral("Mozilla Firefox");
        QTest::newRow("safari") << QString() << QStringLiteral("Mozilla/5.0 Version/17 Safari/605")
                                << QStringLiteral("Safari");
        QTest::newRow("android app") << QString() << QStringLiteral("okhttp/4.12")
                                     << QStringLiteral("Application Android");
        // No known token matches in lower case, so the agent text itself becomes the label.
        QTest::newRow("case-sensitive tokens")
            << QString() << QStringLiteral("chrome-ish") << QStringLiteral("chrome-ish");
        QTest::newRow("60 characters shown whole")
            << QString() << QString(60, QLatin1Char('x')) << QString(60, QLatin1Char('x'));
        // 57 characters and three dots make 60, so a cut label is as long as the longest uncut
        // one.
        QTest::newRow("61 characters cut")
            << QString() << QString(61, QLatin1Char('x')) << QString(57, QLatin1Char('x')) + QStringLiteral("...");
    }

    void displayDevice()
    {
        QFETCH(QString, device);
        QFETCH(QString, userAgent);
        QFETCH(QString, label);
        ActiveSession session;
        // A null text in the row leaves the member unset, while a blank one is stored, so the two
        // cases stay distinct.
        if (!device.isNull())
            session.device = device;
        if (!userAgent.isNull())
            session.userAgent = userAgent;
        QCOMPARE(session.displayDevice(), label);
    }

    void groupedSecret_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("16") << QStringLiteral("ABCDEFGHIJKLMNOP") << QStringLiteral("ABCD EFGH IJKL MNOP");
        // The last group may be shorter: 10 characters give 4, 4 and 2, with no space at the end.
        QTest::newRow("10") << QStringLiteral("ABCDEFGHIJ") << QStringLiteral("ABCD EFGH IJ");
        QTest::newRow("empty") << QString() << QString();
    }

    void groupedSecret()
    {
        QFETCH(QString, secret);
        QFETCH(QString, grouped);
        QCOMPARE((MfaEnrollment { secret, QString() }).groupedSecret(), grouped);
    }

    void avatarAddressMustBeHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty clears") << QString() << true;
        QTest::newRow("https") << QStringLiteral("https://cdn.exemple.fr/a.png") << true;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://cdn.exemple.fr/a.png") << true;
        QTest::newRow("http") << QStringLiteral("http://cdn.exemple.fr/a.png") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        // An https scheme is not enough: an address without a host or with a user name and
        // password in it is refused too.
        QTest::newRow("no host") << QStringLiteral("https:///a.png") << false;
        QTest::newRow("credentials") << QStringLiteral("https://user:pw@cdn.exemple.fr/a.png") << false;
        QTest::newRow("no scheme") << QStringLiteral("cdn.exemple.fr/a.png") << false;
    }

    void avatarAddressMustBeHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(!AvatarUrlRule::check(address).has_value(), accepted);
    }
};

// The classes carry Q_OBJECT in a source file and not in a header, so the moc output has to be
// included after them.
KORVANE_TEST(SecurityRemoteDatasourceTest)
KORVANE_TEST(AccountSecurityRulesTest)

#include "account_security_data_test.moc"

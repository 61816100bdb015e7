/*
 * Checks how alignToDrive() brings the active workspace of the access token in line with a drive.
 * A test signs in with a token that names an organization or none, calls the service with a drive,
 * then looks at the requests received and at the secure store. The tables cover which request is
 * sent, what is kept from its answer and what happens when the switch fails. Both request methods
 * use the same path: POST selects an organization and DELETE leaves it.
 */
#include "drives_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kSwitchPath = QStringLiteral("/api/v1/me/active-workspace");

// Table cells are plain text, so an empty cell stands for an absent value.
std::optional<QString> optionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Type and organization are the parameters because the tables vary nothing else; id and name are
// fixed filler.
Drive driveOf(DriveType type, const QString& organizationId)
{
    Drive drive;
    drive.id = QStringLiteral("d1");
    drive.name = QStringLiteral("Drive");
    drive.type = type;
    drive.organizationId = optionalText(organizationId);
    return drive;
}

} // namespace

class WorkspaceContextServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

    // Reads the secure store directly, so the tests compare what was really written and not what
    // the token storage reports.
    std::optional<QString> storedAccessToken() const
    {
        return f->secureStore->value(SecureTokenStorage::accessTokenKey);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
        // The default answer for both methods. Its token is plain text and not a JWT, which is
        // enough here because it is just stored and compared.
        const QJsonObject answer { { QStringLiteral("access_token"), QStringLiteral("switched") } };
        f->service.on("POST", kSwitchPath, FakeResponse::json(200, answer));
        f->service.on("DELETE", kSwitchPath, FakeResponse::json(200, answer));
    }
    void cleanup() { f.reset(); }

    // Which request (if any) brings the token's workspace in line with the drive.
    void switchRequestFollowsTheDrive_data()
    {
        QTest::addColumn<QString>("tokenOrg"); // empty: the token names no organization
        QTest::addColumn<int>("driveType");
        QTest::addColumn<QString>("driveOrg"); // empty: absent
        QTest::addColumn<QString>("method"); // empty: no request
        QTest::addColumn<QString>("tenantId");
        const int personal = int(DriveType::personal);
        const int organization = int(DriveType::organization);
        const int unknown = int(DriveType::unknown);
        // Token and drive both name org-1, so there is nothing to switch.
        QTest::newRow("organization already active") << "org-1" << organization << "org-1"
                                                     << ""
                                                     << "";
        QTest::newRow("other organization active") << "org-2" << organization << "org-1"
                                                   << "POST"
                                                   << "org-1";
        QTest::newRow("personal token, organization drive") << "" << organization << "org-1"
                                                            << "POST"
                                                            << "org-1";
        // There is no organization to ask for, so no request is sent and the token stays on org-2.
        QTest::newRow("organization drive without organization") << "org-2" << organization << ""
                                                                 << ""
                                                                 << "";
        QTest::newRow("personal drive, personal token") << "" << personal << ""
                                                        << ""
                                                        << "";
        QTest::newRow("personal drive, organization token") << "org-2" << personal << ""
                                                            << "DELETE"
                                                            << "";
        // An unknown type is handled like a personal drive: its organization org-9 is ignored and
        // the switch goes back to the personal workspace.
        QTest::newRow("unknown drive, organization token") << "org-2" << unknown << "org-9"
                                                           << "DELETE"
                                                           << "";
    }
    void switchRequestFollowsTheDrive()
    {
        QFETCH(QString, tokenOrg);
        QFETCH(int, driveType);
        QFETCH(QString, driveOrg);
        QFETCH(QString, method);
        QFETCH(QString, tenantId);
        f->signIn(optionalText(tokenOrg));
        // signIn has just stored a token, so the optional holds a value.
        const QString before = *storedAccessToken();

        runTask(f->workspaceContext->alignToDrive(driveOf(DriveType(driveType), driveOrg)));

        if (method.isEmpty()) {
            QCOMPARE(f->switchRequests(), 0);
            // Without a request the token must be unchanged, byte for byte.
            QCOMPARE(storedAccessToken(), std::optional<QString>(before));
            return;
        }
        QCOMPARE(f->switchRequests(), 1);
        const RecordedRequest request = f->service.lastRequest();
        QCOMPARE(QString::fromLatin1(request.method), method);
        // The DELETE row has no tenant to compare, so its body is left unchecked.
        if (!tenantId.isEmpty())
            QCOMPARE(request.jsonObject(), QJsonObject({ { QStringLiteral("tenantId"), tenantId } }));
        QCOMPARE(storedAccessToken(), std::optional<QString>(QStringLiteral("switched")));
    }

    // Only a new access token is stored, with an expiry when the answer gives a lifetime;
    // the refresh token is never touched.
    void switchAnswerIsStored_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("savedToken"); // empty: nothing saved
        // The lifetime is counted from the fixture's clock, so 900 means an expiry 900 seconds
        // after its current time.
        QTest::addColumn<int>("expirySecs"); // -1: no expiry stored
        QTest::newRow("token with lifetime") << QByteArray(R"({"access_token":"t2","expires_in":900})") << "t2" << 900;
        // A lifetime of 0 counts as no lifetime: no expiry is stored, instead of one that has
        // already been reached.
        QTest::newRow("token with zero lifetime")
            << QByteArray(R"({"access_token":"t2","expires_in":0})") << "t2" << -1;
        QTest::newRow("token without lifetime") << QByteArray(R"({"access_token":"t2"})") << "t2" << -1;
        QTest::newRow("no access token") << QByteArray(R"({"expires_in":900})") << "" << -1;
        // The token has to be at the top level; the data envelope used by the drive answers is not
        // unwrapped here.
        QTest::newRow("token inside data is not read") << QByteArray(R"({"data":{"access_token":"t2"}})") << "" << -1;
        QTest::newRow("empty body") << QByteArray() << "" << -1;
    }
    void switchAnswerIsStored()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, savedToken);
        QFETCH(int, expirySecs);
        // An organization token combined with the personal drive below leads to the DELETE
        // request, whose answer each row replaces.
        const QString original = accessTokenForOrg(QStringLiteral("org-2"));
        // 60 seconds differs from the 900 in the table, so an expiry that was kept can be told
        // from one that was replaced.
        const QDateTime originalExpiry = f->clock.nowUtc().addSecs(60);
        runTask(f->tokens.save(original, originalExpiry, QStringLiteral("refresh")));
        f->service.on("DELETE", kSwitchPath, FakeResponse::raw(200, body, "application/json"));

        runTask(f->workspaceContext->alignToDrive(driveOf(DriveType::personal, {})));

        QCOMPARE(f->switchRequests(), 1);
        QCOMPARE(f->secureStore->value(SecureTokenStorage::refreshTokenKey),
            std::optional<QString>(QStringLiteral("refresh")));
        const std::optional<QDateTime> expiry = runTask(f->tokens.readAccessTokenExpiry());
        // When the answer brings no token, its lifetime is ignored too: the "no access token" row
        // sends 900, yet the old expiry stays with the old token.
        if (savedToken.isEmpty()) {
            QCOMPARE(storedAccessToken(), std::optional<QString>(original));
            QCOMPARE(expiry, std::optional<QDateTime>(originalExpiry));
            return;
        }
        QCOMPARE(storedAccessToken(), std::optional<QString>(savedToken));
        // The old expiry has to be cleared, otherwise the new token would inherit the 60 seconds
        // of the one it replaced.
        if (expirySecs < 0)
            QCOMPARE(expiry, std::nullopt);
        else
            QCOMPARE(expiry, std::optional<QDateTime>(f->clock.nowUtc().addSecs(expirySecs)));
    }

    void failedSwitchIsLoggedAndDropped_data()
    {
        // Covers two ways to fail: an answer with status 500 and a connection that closes without
        // an answer.
        QTest::addColumn<bool>("drop");
        QTest::newRow("error status") << false;
        QTest::newRow("connection dropped") << true;
    }
    void failedSwitchIsLoggedAndDropped()
    {
        QFETCH(bool, drop);
        // The token names org-2 and the drive org-1, which makes the service send the POST that
        // fails.
        f->signIn(QStringLiteral("org-2"));
        const QString before = *storedAccessToken();
        f->service.on("POST", kSwitchPath,
            drop ? FakeResponse::dropConnection() : FakeResponse::error(500, QStringLiteral("panne")));
        // Must be set before the call. Qt Test also fails the test if no such warning arrives, so
        // this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Bascule de workspace non appliquee \\(best-effort\\) : .+")));

        // An exception leaving alignToDrive() would come out of runTask and fail the test, so
        // returning normally shows that the error was dropped.
        runTask(f->workspaceContext->alignToDrive(driveOf(DriveType::organization, QStringLiteral("org-1"))));

        QCOMPARE(storedAccessToken(), std::optional<QString>(before));
    }
};

KORVANE_TEST(WorkspaceContextServiceTest)
#include "workspace_context_service_test.moc"

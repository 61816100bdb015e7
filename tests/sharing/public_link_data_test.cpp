/*
 * Checks how JSON answers about a shared link turn into records and rights, how a token is picked
 * out of pasted text, and what the visitor's requests put on the wire. In the table-driven tests a
 * slot ending in _data fills the rows and the slot of the same name runs once for each. The wire
 * tests build and start their own PublicFixture, script the fake service with on() where its
 * standard answers do not suit, run each remote call to its end through runTask, and then read the
 * requests the service recorded.
 */
#include "core/common/json_reader.h"
#include "features/sharing/domain/public_link_metadata.h"
#include "features/sharing/domain/public_token.h"
#include "public_fixture.h"
#include "shared_models/failure.h"
#include "public_test_types.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace korvane;
using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;
using korvane::test::PublicFixture;
using korvane::test::runTask;

// QTest columns hold their values as Qt metatypes, so addColumn and QFETCH need these
// declarations, placed at global scope and ahead of the first use.
Q_DECLARE_METATYPE(korvane::PublicLinkMetadata)
Q_DECLARE_METATYPE(korvane::PublicLinkRights)


namespace {

// A Qt message handler is a plain function pointer and cannot capture anything, so the lines go to
// this shared list. It lives as long as the process, and a test has to clear it before it starts
// capturing.
QStringList& capturedLines()
{
    static QStringList lines;
    return lines;
}

void captureLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLines().append(message);
}

// Text that does not parse gives a null QJsonDocument, whose object is empty, so a malformed
// string reads exactly like "{}". A wrong value type makes the reader throw, and that exception
// passes through to the caller.
PublicLinkMetadata metadataOf(const QByteArray& json)
{
    return publicLinkMetadataFromJson(QJsonDocument::fromJson(json).object());
}

// Exactly 16 characters, the shortest length the token rows accept: left(15) is used below as the
// value that is one too short.
const QString kToken = QStringLiteral("Ab12Cd34Ef56Gh78");

} // namespace

// The visitor's records, rights and token rule, and the anonymous interface against the
// loopback service with a user signed in.
class PublicLinkDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void metadataIsRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PublicLinkMetadata>("expected");
        // Each expected record is a copy of the defaults with one field changed. The whole record
        // is compared, so a row also fails when its JSON alters a field it should not.
        PublicLinkMetadata defaults;
        QTest::newRow("empty") << QByteArray("{}") << defaults;
        PublicLinkMetadata password = defaults;
        password.passwordRequired = true;
        QTest::newRow("older password flag") << QByteArray(R"({"requiresPassword":true})") << password;
        // The older flag is read only when the newer one is absent. Here passwordRequired is
        // present and false, so requiresPassword: true changes nothing.
        QTest::newRow("first flag present decides")
            << QByteArray(R"({"passwordRequired":false,"requiresPassword":true})") << defaults;
        PublicLinkMetadata folder = defaults;
        folder.isFolder = true;
        QTest::newRow("FOLDER") << QByteArray(R"({"type":"FOLDER"})") << folder;
        QTest::newRow("file type") << QByteArray(R"({"type":"file"})") << defaults;
        PublicLinkMetadata sized = defaults;
        sized.sizeBytes = 1536;
        // The fraction is dropped, not rounded: 1536.9 becomes 1536, not 1537.
        QTest::newRow("size truncated") << QByteArray(R"({"sizeBytes":1536.9})") << sized;
        QTest::newRow("blank sharer") << QByteArray(R"({"sharedBy":"   "})") << defaults;
        PublicLinkMetadata sharer = defaults;
        sharer.sharedBy = QStringLiteral("Jeanne");
        QTest::newRow("sharer trimmed") << QByteArray(R"({"sharedBy":"  Jeanne "})") << sharer;
        // A sharer, an expiry or a permissions value of the wrong type is read as absent. That is
        // more lenient than the fields of the unreadable-answer test further down, which throw.
        QTest::newRow("sharer of another type") << QByteArray(R"({"sharedBy":12})") << defaults;
        QTest::newRow("upper-case state") << QByteArray(R"({"state":"READY"})") << defaults;
        PublicLinkMetadata otp = defaults;
        otp.state = PublicLinkState::otpRequired;
        QTest::newRow("otp state") << QByteArray(R"({"state":"otp_required"})") << otp;
        QTest::newRow("numeric expiry") << QByteArray(R"({"expiresAt":1700000000})") << defaults;
        PublicLinkMetadata permissions = defaults;
        // An empty permissions object is not the same as none: the field then holds a value with
        // nothing granted, and effectiveRights decides by that difference.
        permissions.permissions = PublicLinkPermissions {};
        QTest::newRow("empty permissions") << QByteArray(R"({"permissions":{}})") << permissions;
        QTest::newRow("permissions of another type") << QByteArray(R"({"permissions":[1]})") << defaults;
    }

    void metadataIsRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(PublicLinkMetadata, expected);
        QCOMPARE(metadataOf(json), expected);
    }

    void expiryComparesWithNow()
    {
        const QDateTime now(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
        // One second before now is already expired. The next line writes its zone as +00:00
        // instead of Z and lies an hour ahead, so both forms of UTC have to be understood.
        QVERIFY(metadataOf(R"({"expiresAt":"2025-03-14T11:59:59Z"})").isExpired(now));
        QVERIFY(!metadataOf(R"({"expiresAt":"2025-03-14T13:00:00+00:00"})").isExpired(now));
        QVERIFY(!metadataOf(R"({"expiresAt":1}})").isExpired(now));
    }

    // For name, disableDownload, sizeBytes and state, a value of the wrong type rejects the whole
    // answer. No conversion is tried, so even "true" and "12" as text throw.
    void wrongTypesMakeTheAnswerUnreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number name") << QByteArray(R"({"name":3})");
        QTest::newRow("text flag") << QByteArray(R"({"disableDownload":"true"})");
        QTest::newRow("text size") << QByteArray(R"({"sizeBytes":"12"})");
        QTest::newRow("number state") << QByteArray(R"({"state":1})");
    }

    void wrongTypesMakeTheAnswerUnreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, metadataOf(json));
    }

    // Records built from an empty object must not throw. Text fields come out empty, except a
    // comment's author, which falls back to a name that can be shown.
    void recordsDefault()
    {
        QCOMPARE(publicFolderEntryFromJson({}).name, QString());
        QCOMPARE(publicCommentFromJson({}).authorName, QStringLiteral("Membre"));
        QCOMPARE(publicLinkSessionFromJson({}).sessionToken, QString());
    }

    void rightsFollowThePermissionsObjectOrTheOlderFlags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PublicLinkRights>("expected");
        // Once a permissions object is present the older flags no longer count. disableDownload:
        // false would grant download by itself, as the next row shows, yet the empty object leaves
        // no right at all.
        QTest::newRow("empty object: nothing") << QByteArray(R"({"permissions":{},"disableDownload":false})")
                                               << PublicLinkRights {};
        QTest::newRow("no object: download on") << QByteArray(R"({"disableDownload":false})")
                                                << PublicLinkRights { .download = true };
        QTest::newRow("no object: upload grants create only")
            << QByteArray(R"({"allowUpload":true,"disableDownload":true})") << PublicLinkRights { .create = true };
        // With disableDownload missing, download stays granted, so this link gives both download
        // and comment.
        QTest::newRow("no object: comment") << QByteArray(R"({"allowComment":true})")
                                            << PublicLinkRights { .download = true, .comment = true };
        // allowUpload would add create if the object were absent. Here the rights come from
        // canDownload, canEdit and canDelete alone, and create stays off.
        QTest::newRow("object wins over older flags")
            << QByteArray(R"({"allowUpload":true,"permissions":{"canDownload":true,"canEdit":true,"canDelete":true}})")
            << PublicLinkRights { .download = true, .edit = true, .remove = true };
    }

    void rightsFollowThePermissionsObjectOrTheOlderFlags()
    {
        QFETCH(QByteArray, json);
        QFETCH(PublicLinkRights, expected);
        QCOMPARE(effectiveRights(metadataOf(json)), expected);
    }

    void tokenIsFoundInWhatWasPasted_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<QString>>("expected");
        // The optionals are typed explicitly because QTest checks each streamed value against its
        // column's type; a bare QString would not match std::optional<QString>.
        const std::optional<QString> token = kToken;
        const std::optional<QString> none;
        QTest::newRow("share path") << "https://drive.exemple.fr/share/" + kToken << token;
        QTest::newRow("fragment") << "https://drive.exemple.fr/#/p/" + kToken << token;
        QTest::newRow("bare, spaces around") << "  " + kToken + "\n" << token;
        // Standing after "share" is not enough: "hello" is too short to be a token.
        QTest::newRow("short word after share") << QStringLiteral("https://drive.exemple.fr/share/hello") << none;
        QTest::newRow("last segment") << "https://drive.exemple.fr/docs/" + kToken << token;
        QTest::newRow("segment after share wins") << "https://drive.exemple.fr/share/" + kToken + "/extra" << token;
        QTest::newRow("relative p/T") << "p/" + kToken << none;
        QTest::newRow("15 characters") << kToken.left(15) << none;
        QTest::newRow("empty") << QStringLiteral("   ") << none;
        QTest::newRow("dot segments are not tokens") << QStringLiteral("https://x.fr/p/..") << none;
        // The escapes are decoded before the path is split, which gives the segments token, ".."
        // and "admin"; the one right after "p" is taken.
        QTest::newRow("encoded slashes split segments") << "https://x.fr/p/" + kToken + "%2F..%2Fadmin" << token;
        // Decoding splits this into "a" and a 15-character piece, both too short. Left undecoded
        // it would be a single 19-character segment, long enough to pass on length.
        QTest::newRow("encoded slash inside a candidate") << "https://x.fr/p/a%2F" + kToken.left(15) << none;
    }

    void tokenIsFoundInWhatWasPasted()
    {
        QFETCH(QString, input);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(extractPublicToken(input), expected);
    }

    // Signed in, a visitor's requests carry no account token, and a refused password is
    // the link's answer: no renewal, no replay, the session goes on.
    void publicRequestsStayAnonymousAndNeverTouchTheSession()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        const PublicLinkMetadata metadata = runTask(fixture.remote->getMetadata(FakePublicLinks::protectedToken));
        QVERIFY(metadata.passwordRequired);
        // QFAIL ends the test when the call returns normally. Only AuthFailure is caught, so a
        // failure of any other type also fails the test.
        try {
            runTask(fixture.remote->authenticate(FakePublicLinks::protectedToken, QStringLiteral("wrong")));
            QFAIL("a wrong password was accepted");
        } catch (const AuthFailure&) {
        }
        const PublicLinkSession session
            = runTask(fixture.remote->authenticate(FakePublicLinks::protectedToken, QStringLiteral("secret")));
        // The session token is handed over by the caller for each request. The getChildren call
        // below passes std::nullopt and is refused, although a session was opened just before.
        const QByteArray bytes = runTask(fixture.remote->downloadContent(FakePublicLinks::protectedToken,
            session.sessionToken));
        QCOMPARE(bytes, QByteArray("%PDF-1.4\n"));
        try {
            runTask(fixture.remote->getChildren(FakePublicLinks::protectedToken, std::nullopt));
            QFAIL("a protected link was listed without its session");
        } catch (const AuthFailure&) {
        }

        QCOMPARE(fixture.refreshCalls, 0);
        QCOMPARE(fixture.sessionEnds, 0);
        // Two posts are the wrong password and the right one, and a replay of the refused one
        // would make three. In the same way, a second children request would mean the refused
        // listing was retried.
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/public/:token/auth").size(), 2);
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/public/:token/children").size(), 1);
        for (const auto& request : fixture.service.requests()) {
            QVERIFY2(!request.hasHeader("authorization"), request.rawPath.constData());
        }
        const auto content = fixture.service.requestsTo("GET", "/api/v1/public/:token/content");
        QCOMPARE(content.first().header("x-public-session-token"), FakePublicLinks::sessionToken.toUtf8());
        // The first metadata request went out before any session existed, so it must not carry the
        // session header.
        QVERIFY(!fixture.service.requestsTo("GET", "/api/v1/public/:token").first().hasHeader("x-public-session-token"));
    }

    // A session token that could add lines or fields to a request is an unreadable
    // answer: the password step fails, and a data source handed one sends nothing.
    void aSessionTokenThatIsNoPlainTokenIsRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("line break") << QStringLiteral("sess\r\nX-Injected: 1");
        QTest::newRow("line feed") << QStringLiteral("sess\nx");
        QTest::newRow("blank") << QStringLiteral("sess 1");
        QTest::newRow("tab") << QStringLiteral("sess\t1");
        QTest::newRow("control") << QStringLiteral("sess\u0001");
        QTest::newRow("not ascii") << QStringLiteral("séss");
        QTest::newRow("empty") << QString();
    }
    void aSessionTokenThatIsNoPlainTokenIsRefused()
    {
        QFETCH(QString, token);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        // Replaces the service's standard answer with one whose expiry is far ahead, leaving the
        // token as the value under test.
        fixture.service.on("POST", "/api/v1/public/:token/auth",
            FakeResponse::data(QJsonObject { { "sessionToken", token }, { "expiresAt", "2099-01-01T00:00:00Z" } }));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            runTask(fixture.remote->authenticate(FakePublicLinks::protectedToken, QStringLiteral("secret"))));
        // The password request did go out once, so the refusal comes from reading the answer. In
        // the calls below the same token is refused before sending, which the empty request lists
        // at the end prove.
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/public/:token/auth").size(), 1);
        if (token.isEmpty())
            return; // no session, and sent as none
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, runTask(fixture.remote->getChildren(FakePublicLinks::protectedToken, token)));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            runTask(fixture.remote->downloadContent(FakePublicLinks::protectedToken, token)));
        QVERIFY(fixture.service.requestsTo("GET", "/api/v1/public/:token/children").isEmpty());
        QVERIFY(fixture.service.requestsTo("GET", "/api/v1/public/:token/content").isEmpty());
    }

    void listsKeepObjectsAndCarryThePath()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        // Two answer shapes are tested. The root answer is an array of an object, a number and a
        // text, of which only the object is kept, hence a size of 1. The nested answer wraps its
        // array in an "items" object and is read as an empty list.
        fixture.service.on("GET", "/api/v1/public/:token/children", [](const test::RecordedRequest& request) {
            if (request.queryItem("path") == QLatin1String("Docs/2024"))
                return FakeResponse::data(QJsonObject { { "items", QJsonArray { QJsonObject { { "name", "x" } } } } });
            return FakeResponse::data(QJsonArray { QJsonObject { { "name", "a" } }, 1, "b" });
        });
        const QList<PublicFolderEntry> root = runTask(fixture.remote->getChildren(kToken, std::nullopt));
        QCOMPARE(root.size(), 1);
        // Without a path the query item is left out altogether, not sent empty.
        QVERIFY(!fixture.service.lastRequest().query.hasQueryItem("path"));
        const QList<PublicFolderEntry> nested
            = runTask(fixture.remote->getChildren(kToken, QString(), QStringLiteral("Docs/2024")));
        QVERIFY(nested.isEmpty());
        QCOMPARE(fixture.service.lastRequest().queryItem("path"), QStringLiteral("Docs/2024"));
    }

    // A name is sent as it is written, whatever escapes it seems to hold: "%2F" is not a
    // slash to the service, nor "%20" a space.
    void aPathIsSentAsWritten_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("escaped slash") << QStringLiteral("Docs/a%2Fb");
        QTest::newRow("escaped space") << QStringLiteral("50%20off.txt");
        // Characters with a meaning inside a URL: "&" and "=" would split the query, "#" would end
        // it, and "+" is often read as a space. Each must arrive as part of the name.
        QTest::newRow("percent and plus") << QStringLiteral("100%25 + & = #.txt");
        QTest::newRow("plain") << QStringLiteral("Docs/2024");
    }
    void aPathIsSentAsWritten()
    {
        QFETCH(QString, path);
        PublicFixture fixture;
        QVERIFY(fixture.start());
        runTask(fixture.remote->getChildren(FakePublicLinks::folderToken, std::nullopt, path));
        QCOMPARE(fixture.service.lastRequest().queryItem("path"), path);
        try {
            runTask(fixture.remote->deleteItem(FakePublicLinks::folderToken, path, std::nullopt));
        } catch (const Failure&) {
            // The entry does not exist; only the request matters here.
        }
        // The last recorded request is now the deletion, so listing and deleting are both held to
        // the same encoding.
        QCOMPARE(fixture.service.lastRequest().queryItem("path"), path);
    }

    // Failed visitor requests are logged, but never with the link token, the session
    // token or the password.
    void secretsStayOutOfTheLog()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        fixture.service.on("GET", "/api/v1/public/:token/content",
            FakeResponse::error(500, "panne").withHeader("X-Request-Id", "req-1"));
        fixture.service.on("POST", "/api/v1/public/:token/auth",
            FakeResponse::error(401, "refuse").withHeader("X-Request-Id", "req-2"));
        // Clearing and installing come after the fixture has started, so messages from its
        // start-up are not in the list.
        capturedLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLine);
        try {
            runTask(fixture.remote->authenticate(FakePublicLinks::protectedToken, QStringLiteral("wrong-pass")));
        } catch (const Failure&) {
        }
        try {
            runTask(fixture.remote->downloadContent(FakePublicLinks::protectedToken, FakePublicLinks::sessionToken,
                QStringLiteral("dossier/secret.txt")));
        } catch (const Failure&) {
        }
        // The handler is process-wide and a failing QVERIFY returns at once, so the previous one
        // is put back before the checks; otherwise later tests would log into the list.
        qInstallMessageHandler(previous);
        // Without this check the loop would pass on an empty list and prove nothing. The loop also
        // looks for the requested file's name, which must not be logged either.
        QVERIFY(!capturedLines().isEmpty());
        for (const QString& line : capturedLines()) {
            QVERIFY2(!line.contains(FakePublicLinks::protectedToken) && !line.contains(FakePublicLinks::sessionToken)
                    && !line.contains(QLatin1String("wrong-pass")) && !line.contains(QLatin1String("secret.txt")),
                qPrintable(line));
        }
    }

    void aTokenNeverLeavesItsSegment()
    {
        PublicFixture fixture;
        QVERIFY(fixture.start());
        // Pasted raw into the path, this would climb two levels and bring its own query and
        // fragment. The service must instead see one request whose decoded token is the whole
        // string.
        const QString hostile = QStringLiteral("../../drives/d1?x=1#y");
        try {
            runTask(fixture.remote->getMetadata(hostile));
        } catch (const Failure&) {
        }
        QCOMPARE(fixture.service.requests().size(), 1);
        QCOMPARE(fixture.service.lastRequest().params.value("token"), hostile);
        // Escaping cannot help with "..": URL rules treat %2E as a plain dot, so it would still
        // mean the parent folder. It is therefore rejected outright.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(fixture.remote->getMetadata(QStringLiteral(".."))));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file, and it must come after that class.
KORVANE_TEST(PublicLinkDataTest)

#include "public_link_data_test.moc"

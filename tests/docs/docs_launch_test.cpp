#include "docs_fixture.h"
#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/application/docs_editor_launch.h"
#include "features/docs/application/loopback_peer.h"
#include "features/docs/application/wopi_launch_server.h"
#include "features/docs/domain/docs_session.h"
#include "features/docs/domain/wopi_launch_page.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace korvane;
using namespace korvane::test;

Q_DECLARE_METATYPE(std::optional<uint>)

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray cacheControl;
    bool failed = false;
};

Fetched fetchOnce(const QUrl& url, const QByteArray& method = "GET")
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched fetched;
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.body = reply->readAll();
    fetched.contentType = reply->rawHeader("Content-Type");
    fetched.cacheControl = reply->rawHeader("Cache-Control");
    fetched.failed = fetched.status == 0;
    return fetched;
}

// What a browser submitting the page's form would send for a hidden field.
QString hiddenFieldValue(const QString& html, const QString& name)
{
    const QRegularExpression input(QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"([^\"]*)\">").arg(name));
    QString value = input.match(html).captured(1);
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    value.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

DocsSession sessionOf(DocsEngineType engine, const QString& url = QStringLiteral("https://docs.example.org/wopi?lang=fr"),
    const QString& token = QStringLiteral("t&k\"<x>'"))
{
    return DocsSession { QUrl(url), token, 3600, engine };
}

struct LaunchFixture {
    FakeEditorWindows windows;
    QList<QUrl> browserUrls;
    bool browserWorks = true;
    int refreshes = 0;

    std::unique_ptr<DocsEditorLaunch> make()
    {
        return std::make_unique<DocsEditorLaunch>(
            DocsEditorLaunchServices { windows,
                [this](const QUrl& url) {
                    browserUrls.append(url);
                    return browserWorks;
                },
                [this] { ++refreshes; } },
            QStringLiteral("Korvane — Rapport.docx"));
    }
};

} // namespace

// The editor's launch: the one-shot loopback page, the collabora address, the window or
// the browser, and the one drive refresh each launch brings.
class DocsLaunchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapesEveryMarkupCharacter()
    {
        QCOMPARE(escapeHtml(QStringLiteral("a&b<c>d\"e'f&amp;")),
            QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f&amp;amp;"));
    }

    // The page is served once, at its random path only, with its values escaped: what the
    // form posts is the token exactly.
    void launchPageIsServedOnce()
    {
        const DocsSession session = sessionOf(DocsEngineType::onlyoffice,
            QStringLiteral("https://docs.example.org/wopi?a=1&b=\"x\""));
        std::unique_ptr<WopiLaunchServer> server = WopiLaunchServer::start(session);
        QVERIFY(server);
        const QUrl page = server->pageUrl();
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(QRegularExpression(QStringLiteral("^/[0-9a-f]{32}$")).match(page.path()).hasMatch());
        QVERIFY(WopiLaunchServer::start(session)->pageUrl().path() != page.path());

        QUrl wrongPath = page;
        wrongPath.setPath(QStringLiteral("/0123456789abcdef0123456789abcdef"));
        QCOMPARE(fetchOnce(wrongPath).status, 404);
        QVERIFY(!server->pageServed());

        const Fetched first = fetchOnce(page, "POST");
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentType, QByteArray("text/html; charset=utf-8"));
        QCOMPARE(first.cacheControl, QByteArray("no-store"));
        const QString html = QString::fromUtf8(first.body);
        QVERIFY(html.contains(QStringLiteral("value=\"t&amp;k&quot;&lt;x&gt;&#39;\"")));
        QCOMPARE(hiddenFieldValue(html, QStringLiteral("access_token")), session.accessToken);
        QCOMPARE(hiddenFieldValue(html, QStringLiteral("access_token_ttl")), QStringLiteral("3600"));
        QVERIFY(html.contains(
            QStringLiteral("action=\"https://docs.example.org/wopi?a=1&amp;b=%22x%22\" target=\"editorframe\"")));
        QVERIFY(html.contains(QStringLiteral("<iframe id=\"editor\" name=\"editorframe\"></iframe>")));

        QCOMPARE(fetchOnce(page).status, 404);
        QUrl favicon = page;
        favicon.setPath(QStringLiteral("/favicon.ico"));
        const Fetched icon = fetchOnce(favicon);
        QCOMPARE(icon.status, 204);
        QVERIFY(icon.body.isEmpty());
    }

    // The page goes only to this user's connections: another user of the machine, who
    // can read the address on the browser's command line, gets no answer and the page
    // stays for the user. The owner of a connection is read from the kernel's socket table.
    void thePageGoesOnlyToThisUsersConnections()
    {
        std::unique_ptr<WopiLaunchServer> refusing
            = WopiLaunchServer::serve("page", [](const QTcpSocket&) { return false; });
        QVERIFY(refusing);
        QVERIFY(fetchOnce(refusing->pageUrl()).failed);
        QVERIFY(!refusing->pageServed());
        // A connection of this process is this user's: the real check lets it in.
        std::unique_ptr<WopiLaunchServer> own = WopiLaunchServer::serve("page", &isOwnUsersLoopbackPeer);
        QCOMPARE(fetchOnce(own->pageUrl()).body, QByteArray("page"));
    }

    // No connection holds on to the server, which lives in the application's process:
    // another user's is closed as it is accepted, before it sends a byte; this user's
    // is cut when its request head has not come by the deadline.
    void idleConnectionsAreClosed_data()
    {
        QTest::addColumn<bool>("thisUsers");
        QTest::addColumn<int>("deadlineMs");
        QTest::newRow("another user's, at once") << false << 3'600'000;
        QTest::newRow("this user's, at the deadline") << true << 50;
    }

    void idleConnectionsAreClosed()
    {
        QFETCH(bool, thisUsers);
        QFETCH(int, deadlineMs);
        const WopiLaunchServerLimits limits { .maxOpenConnections = 8,
            .connectionDeadline = std::chrono::milliseconds(deadlineMs) };
        std::unique_ptr<WopiLaunchServer> server
            = WopiLaunchServer::serve("page", [thisUsers](const QTcpSocket&) { return thisUsers; }, limits);
        QVERIFY(server);
        QTcpSocket idle;
        QSignalSpy closed(&idle, &QTcpSocket::disconnected);
        idle.connectToHost(QHostAddress::LocalHost, quint16(server->pageUrl().port()));
        QVERIFY(idle.waitForConnected(5000));
        QVERIFY(waitUntil([&] { return !closed.isEmpty(); }));
        QVERIFY(idle.readAll().isEmpty());
        QCOMPARE(server->openConnectionCount(), 0);
        QVERIFY(!server->pageServed());
    }

    // However many connections of this user come, the server holds a few at a time; the
    // others wait their turn and are served once places free up.
    void openConnectionsAreCapped()
    {
        const WopiLaunchServerLimits limits { .maxOpenConnections = 2, .connectionDeadline = std::chrono::hours(1) };
        std::unique_ptr<WopiLaunchServer> server
            = WopiLaunchServer::serve("page", [](const QTcpSocket&) { return true; }, limits);
        QVERIFY(server);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, quint16(server->pageUrl().port()));
            QVERIFY(idle.back()->waitForConnected(5000));
        }
        QTcpSocket asking;
        asking.connectToHost(QHostAddress::LocalHost, quint16(server->pageUrl().port()));
        QVERIFY(asking.waitForConnected(5000));
        asking.write("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        int mostHeld = 0;
        const auto held = [&] {
            mostHeld = std::max(mostHeld, server->openConnectionCount());
            return server->openConnectionCount();
        };
        QVERIFY(waitUntil([&] { return held() == 2; }));
        QVERIFY(asking.bytesAvailable() == 0);

        idle.at(0)->abort();
        idle.at(1)->abort();
        QByteArray answer;
        QVERIFY(waitUntil([&] {
            held();
            answer += asking.readAll();
            return answer.contains("\r\n\r\n");
        }));
        QVERIFY(answer.startsWith("HTTP/1.1 204 "));
        QCOMPARE(mostHeld, 2);
    }

    // Our entry is found by our socket's inode; the peer's owner counts only while both
    // ends are established. A peer that closed at once leaves an orphan that the table
    // lists under user 0 (FIN_WAIT2, no inode), and our end in CLOSE_WAIT: no owner.
    void socketOwnersAreReadFromTheTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<std::optional<uint>>("owner");
        const QByteArray head = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                "timeout inode\n"
                                "   0: 0100007F:9C40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0"
                                "        0 11 1 0 100 0 0 10 0\n";
        const QByteArray server = "   2: 0100007F:9C40 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0"
                                  "        0 13 1 0 20 4 30 10 -1\n";
        const QByteArray client = "   1: 0100007F:D431 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1001"
                                  "        0 12 1 0 20 4 30 10 -1\n";
        const QByteArray orphan = "   1: 0100007F:D431 0100007F:9C40 05 00000000:00000000 00:00000000 00000000     0"
                                  "        0 0 0 0 20 4 30 10 -1\n";
        QTest::newRow("the peer's own entry") << head + server + client << std::optional<uint>(1001);
        QTest::newRow("only our end") << head + server << std::optional<uint>();
        QTest::newRow("only the peer's end") << head + client << std::optional<uint>();
        QTest::newRow("our end is another socket")
            << head + QByteArray(server).replace(" 13 1 ", " 14 1 ") + client << std::optional<uint>();
        QTest::newRow("peer closed: orphan under user 0")
            << head + QByteArray(server).replace(" 01 ", " 08 ") + orphan << std::optional<uint>();
        QTest::newRow("peer closed, still owned")
            << head + QByteArray(server).replace(" 01 ", " 08 ") + QByteArray(client).replace(" 01 ", " 05 ")
            << std::optional<uint>();
        QTest::newRow("another port")
            << head + server + QByteArray(client).replace("D431", "D432") << std::optional<uint>();
        QTest::newRow("other address")
            << head + server + QByteArray(client).replace("0100007F:D431", "0200007F:D431") << std::optional<uint>();
        QTest::newRow("cut line") << head + server + QByteArray("   1: 0100007F:D431 0100007F:9C40 01\n")
                                  << std::optional<uint>();
        QTest::newRow("empty") << QByteArray() << std::optional<uint>();
    }

    void socketOwnersAreReadFromTheTable()
    {
        QFETCH(QByteArray, table);
        QFETCH(std::optional<uint>, owner);
        const LoopbackEnds ends { .peerAddress = 0x7F000001,
            .peerPort = 0xD431,
            .ownAddress = 0x7F000001,
            .ownPort = 0x9C40,
            .ownInode = 13 };
        QCOMPARE(loopbackPeerUidIn(table, ends), owner);
    }

    // A connection its peer has closed by the time it is taken (another user who
    // connected and left at once) is nobody's: the page is not served to it.
    void aConnectionClosedByItsPeerIsRefused()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket live;
        live.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(live.waitForConnected(5000));
        QVERIFY(server.waitForNewConnection(5000));
        std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
        QVERIFY(isOwnUsersLoopbackPeer(*accepted));

        QTcpSocket gone;
        gone.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(gone.waitForConnected(5000));
        gone.disconnectFromHost();
        if (gone.state() != QAbstractSocket::UnconnectedState)
            QVERIFY(gone.waitForDisconnected(5000));
        QVERIFY(server.waitForNewConnection(5000));
        std::unique_ptr<QTcpSocket> closedByPeer(server.nextPendingConnection());
        QVERIFY(closedByPeer);
        QVERIFY(!isOwnUsersLoopbackPeer(*closedByPeer));
    }

    // In the browser, collabora too gets the loopback page: the address on the command
    // line holds no token, and the page sends the browser on to the editor with it.
    void theBrowserIsNeverHandedTheToken_data()
    {
        QTest::addColumn<int>("engineIndex");
        QTest::newRow("collabora") << int(DocsEngineType::collabora);
        QTest::newRow("onlyoffice") << int(DocsEngineType::onlyoffice);
    }

    void theBrowserIsNeverHandedTheToken()
    {
        QFETCH(int, engineIndex);
        const auto engine = DocsEngineType(engineIndex);
        LaunchFixture f;
        f.windows.supported = false;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        const DocsSession session = sessionOf(engine, QStringLiteral("https://docs.example.org/cool.html?lang=fr"),
            QStringLiteral("secret-token"));
        QCOMPARE(launch->launch(session), DocsEditorLaunch::Outcome::browser);
        QCOMPARE(f.browserUrls.size(), 1);
        const QUrl given = f.browserUrls.first();
        QCOMPARE(given.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!given.toString(QUrl::FullyEncoded).contains(QStringLiteral("secret")));
        QCOMPARE(given, launch->launchServer()->pageUrl());
        const QString page = QString::fromUtf8(fetchOnce(given).body);
        QVERIFY(page.contains(QStringLiteral("secret-token")));
        if (engine == DocsEngineType::collabora) {
            QVERIFY(page.contains(QStringLiteral("<meta name=\"referrer\" content=\"no-referrer\">")));
            QVERIFY(page.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=https://docs.example.org/"
                                                 "cool.html?lang=fr&amp;access_token=secret-token&amp;access_token_ttl=3600\">")));
        }
        QCOMPARE(fetchOnce(given).status, 404);
    }

    // A request head that never ends is cut off, not stored without bound.
    void oversizedRequestIsDropped()
    {
        std::unique_ptr<WopiLaunchServer> server = WopiLaunchServer::start(sessionOf(DocsEngineType::unknown));
        QVERIFY(server);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(server->pageUrl().port()));
        QVERIFY(socket.waitForConnected(5000));
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        socket.write("GET " + server->pageUrl().path().toLatin1() + " HTTP/1.1\r\nX-Pad: "
            + QByteArray(WopiLaunchServer::kMaxRequestBytes + 10, 'a'));
        QVERIFY(closed.wait(5000));
        QVERIFY(socket.readAll().isEmpty());
        QVERIFY(!server->pageServed());

        server->close();
        QVERIFY(!server->isListening());
        QVERIFY(fetchOnce(server->pageUrl()).failed);
    }

    // Collabora takes the token in its address, other parameters kept and stale ones
    // replaced; no local page runs for it, and one left from an earlier launch goes.
    void collaboraTakesTheTokenInItsAddress()
    {
        LaunchFixture f;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        QCOMPARE(launch->launch(sessionOf(DocsEngineType::onlyoffice)), DocsEditorLaunch::Outcome::window);
        QVERIFY(launch->launchServer());
        const QUrl stalePage = launch->launchServer()->pageUrl();
        QCOMPARE(f.windows.windows.back()->url, stalePage);
        QCOMPARE(f.windows.windows.back()->title, QStringLiteral("Korvane — Rapport.docx"));

        const DocsSession collabora = sessionOf(DocsEngineType::collabora,
            QStringLiteral("https://docs.example.org/browser/cool.html?WOPISrc=https%3A%2F%2Fapi%2Fw%3Fa%3D1"
                           "&access_token=stale&lang=fr"),
            QStringLiteral("a+b&c=d é"));
        QCOMPARE(launch->launch(collabora), DocsEditorLaunch::Outcome::window);
        QVERIFY(!launch->launchServer());
        QVERIFY(fetchOnce(stalePage).failed);

        const QUrl url = f.windows.windows.back()->url;
        QCOMPARE(url.host(), QStringLiteral("docs.example.org"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("WOPISrc"), QUrl::FullyDecoded),
            QStringLiteral("https://api/w?a=1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("fr"));
        QCOMPARE(query.allQueryItemValues(QStringLiteral("access_token"), QUrl::FullyDecoded),
            QStringList { QStringLiteral("a+b&c=d é") });
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token_ttl")), QStringLiteral("3600"));
        QVERIFY(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("access_token=a%2Bb%26c%3Dd")));
    }

    // One refresh per launch, at the first of the window's closing and the return to the
    // foreground; a new launch arms it again.
    void oneRefreshPerLaunch()
    {
        LaunchFixture f;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        QSignalSpy inWindow(launch.get(), &DocsEditorLaunch::inWindowChanged);
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 0);

        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        QVERIFY(launch->isInWindow());
        FakeEditorWindows::userCloses(f.windows.windows.back());
        QCOMPARE(f.refreshes, 1);
        QVERIFY(!launch->isInWindow());
        QCOMPARE(inWindow.size(), 2);
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 1);

        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 2);
        FakeEditorWindows::userCloses(f.windows.windows.back());
        QCOMPARE(f.refreshes, 2);
        QVERIFY(f.browserUrls.isEmpty());
    }

    // The editor's window is a process of its own, so going to it and back makes the
    // application inactive and active again: that return from its own editor is no
    // return to the foreground, and the refresh waits for the window's close (edits made
    // after the return are pulled) or a return from another application.
    void aReturnFromTheEditorWindowIsNotAReturnToTheForeground()
    {
        LaunchFixture f;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        const std::shared_ptr<FakeEditorWindows::Window> window = f.windows.windows.back();
        window->active = true;
        launch->applicationResumed(); // back from the editor, which is still open
        QCOMPARE(f.refreshes, 0);
        FakeEditorWindows::userCloses(window);
        QCOMPARE(f.refreshes, 1);

        // Left for another application (the editor no longer the active window), then back.
        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        f.windows.windows.back()->active = false;
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 2);
        FakeEditorWindows::userCloses(f.windows.windows.back());
        QCOMPARE(f.refreshes, 2);
    }

    // Without a web view, or when the window cannot be made, the browser opens the page;
    // the refresh waits for the return to the foreground.
    void browserWhenNoWindow_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::newRow("no web view") << false;
        QTest::newRow("window failed") << true;
    }

    void browserWhenNoWindow()
    {
        QFETCH(bool, supported);
        LaunchFixture f;
        f.windows.supported = supported;
        f.windows.failToOpen = true;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        QCOMPARE(launch->launch(sessionOf(DocsEngineType::onlyoffice)), DocsEditorLaunch::Outcome::browser);
        QCOMPARE(f.browserUrls, QList<QUrl> { launch->launchServer()->pageUrl() });
        QVERIFY(!launch->isInWindow());
        QCOMPARE(f.refreshes, 0);
        launch->applicationResumed();
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 1);
    }

    // A window whose process ends before showing anything hands the editor to the
    // browser, on a launch page of its own; no refresh is counted for it.
    void windowThatNeverShowsFallsBackToTheBrowser_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("launch page") << int(DocsEngineType::onlyoffice);
        QTest::newRow("address with the token") << int(DocsEngineType::collabora);
    }

    void windowThatNeverShowsFallsBackToTheBrowser()
    {
        QFETCH(int, engine);
        LaunchFixture f;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        QSignalSpy inWindow(launch.get(), &DocsEditorLaunch::inWindowChanged);
        QCOMPARE(launch->launch(sessionOf(DocsEngineType(engine))), DocsEditorLaunch::Outcome::window);
        const QUrl windowUrl = f.windows.windows.back()->url;
        FakeEditorWindows::failsToShow(f.windows.windows.back());
        QVERIFY(!launch->isInWindow());
        QCOMPARE(inWindow.size(), 2);
        QCOMPARE(f.browserUrls.size(), 1);
        const QUrl browserUrl = f.browserUrls.first();
        QCOMPARE(browserUrl.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(browserUrl != windowUrl);
        QCOMPARE(browserUrl, launch->launchServer()->pageUrl());
        QVERIFY(launch->isLaunched());
        QCOMPARE(f.refreshes, 0);
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 1);
    }

    void browserThatFailsIsReported()
    {
        LaunchFixture f;
        f.windows.supported = false;
        f.browserWorks = false;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        QSignalSpy failed(launch.get(), &DocsEditorLaunch::browserOpenFailed);
        QCOMPARE(launch->launch(sessionOf(DocsEngineType::collabora)), DocsEditorLaunch::Outcome::failed);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!launch->isLaunched());
        launch->applicationResumed();
        QCOMPARE(f.refreshes, 0);
    }

    // Leaving closes every window the launches opened and the launch page, and counts
    // no refresh for the windows it closed.
    void leavingClosesWindowsAndPage()
    {
        LaunchFixture f;
        std::unique_ptr<DocsEditorLaunch> launch = f.make();
        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        launch->launch(sessionOf(DocsEngineType::onlyoffice));
        const QUrl page = launch->launchServer()->pageUrl();
        QCOMPARE(f.windows.windows.size(), size_t(2));
        launch.reset();
        QVERIFY(!f.windows.windows.at(0)->open);
        QVERIFY(!f.windows.windows.at(1)->open);
        QCOMPARE(f.refreshes, 0);
        QVERIFY(fetchOnce(page).failed);
    }

    void launchPageExpires()
    {
        LaunchFixture f;
        auto launch = std::make_unique<DocsEditorLaunch>(
            DocsEditorLaunchServices { f.windows, [](const QUrl&) { return true; }, [] {}, std::chrono::milliseconds(1) },
            QString());
        launch->launch(sessionOf(DocsEngineType::unknown));
        QVERIFY(launch->launchServer());
        QVERIFY(waitUntil([&] { return launch->launchServer() == nullptr; }));
    }
};

KORVANE_TEST(DocsLaunchTest)
#include "docs_launch_test.moc"

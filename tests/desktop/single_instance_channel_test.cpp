#include "core/desktop/peer_credential_check.h"
#include "core/desktop/single_instance.h"
#include "core/desktop/single_instance_listener.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace korvane;

namespace {

struct PeerResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs the peer program while this process's event loop keeps serving.
PeerResult runPeer(const QStringList& args)
{
    QProcess peer;
    peer.start(QStringLiteral(KORVANE_DESKTOP_PEER), args);
    if (!peer.waitForStarted())
        return {};
    test::waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 25000);
    if (peer.state() != QProcess::NotRunning || peer.exitStatus() != QProcess::NormalExit)
        return {};
    return { peer.exitCode(), peer.readAllStandardOutput() };
}

class RefuseEveryone final : public PeerCredentialCheck {
public:
    bool isSameUser(const QTcpSocket&) const override { return false; }
};

// A running instance in this process that records what reaches its handler.
struct RecordingInstance {
    explicit RecordingInstance(SingleInstance::ListenOptions options = {})
    {
        server = SingleInstance::tryBind(0);
        if (!server)
            return;
        listener = SingleInstance::listen(
            server.get(), [this](const QStringList& args) { received.append(args); }, std::move(options));
        QObject::connect(listener, &SingleInstanceListener::connectionFinished,
            [this](ForwardedConnectionOutcome outcome) { outcomes.append(outcome); });
    }
    QString port() const { return QString::number(server->serverPort()); }

    std::unique_ptr<QTcpServer> server;
    SingleInstanceListener* listener = nullptr;
    QList<QStringList> received;
    QList<ForwardedConnectionOutcome> outcomes;
};

} // namespace

class SingleInstanceChannelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondLaunchForwardsAndExits()
    {
        RecordingInstance first;
        QVERIFY(first.server);
        const QStringList args { QStringLiteral("--share"), QStringLiteral("C:\\Users\\me\\r\u00E9sum\u00E9.txt") };

        const PeerResult second
            = runPeer(QStringList { QStringLiteral("launch"), first.port(), QStringLiteral("2000") } + args);

        QCOMPARE(second.exitCode, 0);
        QVERIFY(test::waitUntil([&] { return !first.received.isEmpty(); }));
        QCOMPARE(first.received, QList<QStringList> { args });
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::dispatched });
    }

    void launchAgainstOtherServers_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("greeting with crlf") << QByteArray("KORVANE/1 ACK\r\n") << 0;
        QTest::newRow("greeting in two pieces") << QByteArray("KORVANE/1 A|CK\n") << 0;
        QTest::newRow("other greeting") << QByteArray("HTTP/1.1 400 Bad Request\r\n") << 3;
        QTest::newRow("silent") << QByteArray() << 3;
    }
    // A port held by something else: forwarding only to the exact greeting, otherwise
    // the launch goes on as an ordinary instance.
    void launchAgainstOtherServers()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(int, exitCode);
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        QByteArray request;
        bool peerClosed = false;
        connect(&other, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = other.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] { request += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, [&] { peerClosed = true; });
            const QList<QByteArray> pieces = greeting.split('|');
            for (const QByteArray& piece : pieces) {
                socket->write(piece);
                socket->flush();
            }
        });
        const QStringList args { QStringLiteral("--sync-now"), QStringLiteral("/home/me/Korvane") };

        const PeerResult launch = runPeer(
            QStringList { QStringLiteral("launch"), QString::number(other.serverPort()), QStringLiteral("300") }
            + args);

        QCOMPARE(launch.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY(test::waitUntil([&] { return peerClosed; }));
            QCOMPARE(request, SingleInstance::encodeRequest(args));
        } else {
            QCOMPARE(launch.output, QByteArray("ordinary\n"));
        }
    }

    void malformedRequestHasNoEffect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other version") << QByteArray("KORVANE/2\n[\"--quit\"]\n");
        QTest::newRow("lower case") << QByteArray("korvane/1\n[\"--quit\"]\n");
        QTest::newRow("trailing space") << QByteArray("KORVANE/1 \n[\"--quit\"]\n");
        QTest::newRow("object") << QByteArray("KORVANE/1\n{\"args\":[\"--quit\"]}\n");
        QTest::newRow("broken json") << QByteArray("KORVANE/1\n[\"--quit\"\n");
        QTest::newRow("invalid utf-8") << QByteArray("KORVANE/1\n[\"--quit\xff\xfe\"\n");
        QTest::newRow("nothing") << QByteArray();
    }
    void malformedRequestHasNoEffect()
    {
        QFETCH(QByteArray, bytes);
        RecordingInstance first;
        QVERIFY(first.server);

        const PeerResult peer = runPeer({ QStringLiteral("raw"), first.port(), QString::fromLatin1(bytes.toBase64()) });

        QCOMPARE(peer.exitCode, 0);
        QVERIFY(test::waitUntil([&] { return !first.outcomes.isEmpty(); }));
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::ignored });
        QVERIFY(first.received.isEmpty());
    }

    void endlessSenderIsCutAtTheCap()
    {
        SingleInstance::ListenOptions options;
        options.readDeadline = std::chrono::minutes(5); // only the cap may end it
        RecordingInstance first(options);
        QVERIFY(first.server);

        const PeerResult flood = runPeer({ QStringLiteral("flood"), first.port() });

        QCOMPARE(flood.exitCode, 0); // the listener closed the connection
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::tooLarge });
        QVERIFY(first.received.isEmpty());

        // The listener still serves the next launch.
        const PeerResult next = runPeer({ QStringLiteral("launch"), first.port(), QStringLiteral("2000"),
            QStringLiteral("--copy-link"), QStringLiteral("/x") });
        QCOMPARE(next.exitCode, 0);
        QVERIFY(test::waitUntil([&] { return first.received.size() == 1; }));
    }

    void forwardedQuitEndsTheFirstInstance()
    {
        // Pick a free port, then let the peer hold it as the running instance.
        quint16 port = 0;
        {
            std::unique_ptr<QTcpServer> probe = SingleInstance::tryBind(0);
            QVERIFY(probe);
            port = probe->serverPort();
        }
        QProcess first;
        first.start(QStringLiteral(KORVANE_DESKTOP_PEER), { QStringLiteral("first"), QString::number(port) });
        QVERIFY(first.waitForStarted());
        QVERIFY(test::waitUntil([&] { return first.canReadLine() || first.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(first.readLine(), QByteArray("listening\n"));

        const bool forwarded = test::runTask(SingleInstance::forward(
            { QStringLiteral("--share"), QStringLiteral("/x"), QStringLiteral("--quit") }, port));

        QVERIFY(forwarded);
        QVERIFY(test::waitUntil([&] { return first.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    void peerOfAnotherUserIsDropped()
    {
        SingleInstance::ListenOptions options;
        options.peerCheck = std::make_shared<RefuseEveryone>();
        RecordingInstance first(options);
        QVERIFY(first.server);

        const bool forwarded
            = test::runTask(SingleInstance::forward({ QStringLiteral("--quit") }, first.server->serverPort()));

        QVERIFY(!forwarded); // dropped before the greeting
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::refusedPeer });
        QVERIFY(first.received.isEmpty());
    }

    void connectionThatNeverEndsIsDroppedAtTheDeadline()
    {
        SingleInstance::ListenOptions options;
        options.readDeadline = std::chrono::milliseconds(50);
        RecordingInstance first(options);
        QVERIFY(first.server);
        QTcpSocket idle;
        idle.connectToHost(QHostAddress(QHostAddress::LocalHost), first.server->serverPort());
        QVERIFY(test::waitUntil([&] { return idle.bytesAvailable() > 0; }));
        idle.write("KORVANE/1\n[\"--quit\"]\n"); // a full request, but never closed

        QVERIFY(test::waitUntil([&] { return !first.outcomes.isEmpty(); }));
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::timedOut });
        QVERIFY(first.received.isEmpty());
    }

    void forwardToNobodyFails()
    {
        quint16 port = 0;
        {
            std::unique_ptr<QTcpServer> probe = SingleInstance::tryBind(0);
            QVERIFY(probe);
            port = probe->serverPort();
        }
        QVERIFY(!test::runTask(SingleInstance::forward({ QStringLiteral("--quit") }, port)));
    }
};

KORVANE_TEST(SingleInstanceChannelTest)

#include "single_instance_channel_test.moc"

/*
 * Exercises the single-instance channel over real loopback connections, from both ends. A
 * recording listener in this process notes which command lines reach its handler and how each
 * connection ended, while the peer program, plain sockets or the forward coroutine act as the
 * other side. The listener lives on this process's event loop, so anything that waits for the
 * other side has to keep that loop turning. What the listener recorded can lag behind the peer's
 * exit, which is why many checks wait for it first.
 */
#include "desktop/peer_credential_check.h"
#include "desktop/single_instance.h"
#include "desktop/single_instance_listener.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <grp.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace korvane;

namespace {

// The -1 stays when the peer failed to start, crashed or outlasted the wait, so such a run cannot
// be mistaken for an exit code the peer chose.
struct PeerResult {
    int exitCode = -1;
    QByteArray output;
};

// Used as both user and group id of the unprivileged child.
constexpr uid_t kNobody = 65534;

// Makes a child process run as another user; only root may do that.
void runAsNobody(QProcess& process)
{
    // Runs in the child before the peer program is loaded. The order matters: groups and group id
    // can be changed only while the process is still root, so setuid comes last. If a step fails,
    // the child ends with 126 instead of running the peer with root's rights, and _exit skips the
    // exit handlers inherited from the parent.
    process.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(126);
    });
}

// Runs the peer program while this process's event loop keeps serving.
PeerResult runPeer(const QStringList& args, bool asAnotherUser = false)
{
    QProcess peer;
    if (asAnotherUser)
        runAsNobody(peer);
    peer.start(QStringLiteral(KORVANE_DESKTOP_PEER), args);
    if (!peer.waitForStarted())
        return {};
    // 25 s is longer than the peer's own 20 s safety timeout, so a stuck peer normally ends itself
    // with exit code 2 before this wait gives up.
    test::waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 25000);
    // Returning early with a running peer leaves no stray process: the QProcess destructor kills
    // it.
    if (peer.state() != QProcess::NotRunning || peer.exitStatus() != QProcess::NormalExit)
        return {};
    return { peer.exitCode(), peer.readAllStandardOutput() };
}

// Stands in for a foreign user without needing root. It works for either side: given to the
// listener it turns away clients, given to forward it rejects whoever holds the port.
class RefuseEveryone final : public PeerCredentialCheck {
public:
    bool isSameUser(const QTcpSocket&) const override { return false; }
};

// Refuses every peer and writes "check" to the log for each; every check also queues a
// "turn" entry behind it, so a run of checks without a turn between them is work done
// in one go on the event loop.
class LoggingRefusal final : public PeerCredentialCheck {
public:
    explicit LoggingRefusal(std::shared_ptr<QStringList> log)
        : m_log(std::move(log))
    {
    }
    bool isSameUser(const QTcpSocket&) const override
    {
        m_log->append(QStringLiteral("check"));
        // Queued, so the entry is written only when control returns to the event loop. Two checks
        // in one go log check, check, turn, turn; with a return to the loop between them the log
        // reads check, turn, check, turn. The lambda holds its own reference to the log, so it may
        // run after this object is gone.
        QMetaObject::invokeMethod(
            qApp, [log = m_log] { log->append(QStringLiteral("turn")); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::shared_ptr<QStringList> m_log;
};

// Counts consecutive "check" entries and starts again at anything else. For check, check, turn,
// check the run goes 1, 2, 0, 1 and the result is 2; an empty log gives 0.
int longestRunOfChecks(const QStringList& log)
{
    int longest = 0;
    int run = 0;
    for (const QString& entry : log) {
        run = entry == QLatin1String("check") ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Binding to port 0 lets the system choose. The probe closes on return, so the port is not
// reserved for the caller; 0 reports that the bind failed.
quint16 freePort()
{
    std::unique_ptr<QTcpServer> probe = SingleInstance::tryBind(0);
    return probe ? probe->serverPort() : 0;
}

// A running instance in this process that records what reaches its handler.
struct RecordingInstance {
    explicit RecordingInstance(SingleInstance::ListenOptions options = {})
    {
        server = SingleInstance::tryBind(0);
        // Tests must check the server before using the object: after a failed bind there is no
        // listener, and port() would dereference null.
        if (!server)
            return;
        // This callback and the one below capture `this`, so the object has to stay where it was
        // constructed.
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
        // Backslashes, accented letters and a two-element list must survive the encoding, the trip
        // and the decoding unchanged.
        const QStringList args { QStringLiteral("--share"), QStringLiteral("C:\\Users\\me\\r\u00E9sum\u00E9.txt") };

        // The port is taken, so the peer's own bind fails and it has to forward. It exits with 0
        // after a forward and with 3 when it carries on as an ordinary instance; 2000 is its wait
        // for the greeting in milliseconds.
        const PeerResult second
            = runPeer(QStringList { QStringLiteral("launch"), first.port(), QStringLiteral("2000") } + args);

        QCOMPARE(second.exitCode, 0);
        // The peer's exit does not prove that the handler here has run yet.
        QVERIFY(test::waitUntil([&] { return !first.received.isEmpty(); }));
        QCOMPARE(first.received, QList<QStringList> { args });
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::dispatched });
    }

    void launchAgainstOtherServers_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("greeting with crlf") << QByteArray("KORVANE/1 ACK\r\n") << 0;
        // The bar is not sent. The test splits the text there and writes "KORVANE/1 A" and "CK\n"
        // separately, so the launch must collect the line before judging it.
        QTest::newRow("greeting in two pieces") << QByteArray("KORVANE/1 A|CK\n") << 0;
        QTest::newRow("other greeting") << QByteArray("HTTP/1.1 400 Bad Request\r\n") << 3;
        // The server accepts the connection but writes nothing, so the launch has to give up after
        // its 300 ms wait.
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
            // The socket is a child of the server and is freed with it.
            QTcpSocket* socket = other.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] { request += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, [&] { peerClosed = true; });
            const QList<QByteArray> pieces = greeting.split('|');
            for (const QByteArray& piece : pieces) {
                socket->write(piece);
                // Hands each piece to the system at once; otherwise Qt could join them in its
                // write buffer.
                socket->flush();
            }
        });
        const QStringList args { QStringLiteral("--sync-now"), QStringLiteral("/home/me/Korvane") };

        const PeerResult launch = runPeer(
            QStringList { QStringLiteral("launch"), QString::number(other.serverPort()), QStringLiteral("300") }
            + args);

        QCOMPARE(launch.exitCode, exitCode);
        if (exitCode == 0) {
            // The request is complete only when the peer has closed its end; comparing earlier
            // could see just part of it.
            QVERIFY(test::waitUntil([&] { return peerClosed; }));
            QCOMPARE(request, SingleInstance::encodeRequest(args));
        } else {
            QCOMPARE(launch.output, QByteArray("ordinary\n"));
        }
    }

    void malformedRequestHasNoEffect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Every row but the last mentions --quit, so a listener that was too lenient would show up
        // as a call of the handler.
        QTest::newRow("other version") << QByteArray("KORVANE/2\n[\"--quit\"]\n");
        QTest::newRow("lower case") << QByteArray("korvane/1\n[\"--quit\"]\n");
        // The first line must match exactly; a single extra space is enough to reject it.
        QTest::newRow("trailing space") << QByteArray("KORVANE/1 \n[\"--quit\"]\n");
        // Well-formed JSON, but the arguments must be an array at the top level, not a member of
        // an object.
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

        // Base64 carries line feeds and bytes such as 0xff through the command line intact.
        const PeerResult peer = runPeer({ QStringLiteral("raw"), first.port(), QString::fromLatin1(bytes.toBase64()) });

        // The peer reports 0 only if it was greeted before the connection ended, and 5 otherwise.
        // So the request was rejected for its content, not because the peer was turned away at the
        // start.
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

        // The peer keeps topping up its queue to at least 4 x 16384 = 65536 bytes and never closes
        // by itself. If nothing cut it off, its safety timeout would end it with 2 instead of 0.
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
            // The probe closes at the end of this block, which it must do before the peer can bind
            // the same port.
            std::unique_ptr<QTcpServer> probe = SingleInstance::tryBind(0);
            QVERIFY(probe);
            port = probe->serverPort();
        }
        QProcess first;
        first.start(QStringLiteral(KORVANE_DESKTOP_PEER), { QStringLiteral("first"), QString::number(port) });
        QVERIFY(first.waitForStarted());
        // The peer prints its line after the listener is set up, so forwarding cannot come too
        // early. The second condition ends the wait at once if the peer died, for example because
        // it could not bind.
        QVERIFY(test::waitUntil([&] { return first.canReadLine() || first.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(first.readLine(), QByteArray("listening\n"));

        // The quit flag stands behind a complete share command and must still end the instance.
        const bool forwarded = test::runTask(SingleInstance::forward(
            { QStringLiteral("--share"), QStringLiteral("/x"), QStringLiteral("--quit") }, port));

        QVERIFY(forwarded);
        QVERIFY(test::waitUntil([&] { return first.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        // Tells a real quit from the other ways the peer can stop: 2 is its safety timeout, 4 a
        // failed bind.
        QCOMPARE(first.exitCode(), 0);
    }

    void peerOfAnotherUserIsDropped()
    {
        SingleInstance::ListenOptions options;
        // Only the listener gets the refusing check, so the refusal seen below is its own and not
        // one by the forwarding side.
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
        // A readable byte means the greeting has arrived, so the listener has accepted this
        // connection and is waiting for its request.
        QVERIFY(test::waitUntil([&] { return idle.bytesAvailable() > 0; }));
        idle.write("KORVANE/1\n[\"--quit\"]\n"); // a full request, but never closed

        QVERIFY(test::waitUntil([&] { return !first.outcomes.isEmpty(); }));
        // The bytes form a valid quit request, yet it must not run: the sender's close marks the
        // end of a request, not the last newline.
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::timedOut });
        QVERIFY(first.received.isEmpty());
    }

    // The port is predictable: a process of another user may hold it. Whatever it
    // greets, it receives no byte of the command line, and the launch goes on.
    void listenerOfAnotherUserReceivesNothing()
    {
        // An ordinary listener that would greet and accept. It counts as foreign only through the
        // check handed to forward below.
        RecordingInstance stranger;
        QVERIFY(stranger.server);
        // This also demands the warning: QTest fails the test if an ignored message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("held by a process of another user")));

        const bool forwarded = test::runTask(
            SingleInstance::forward({ QStringLiteral("--share"), QStringLiteral("/home/me/secret.pdf") },
                stranger.server->serverPort(), SingleInstance::ackTimeout, std::make_shared<RefuseEveryone>()));

        QVERIFY(!forwarded);
        QVERIFY(test::waitUntil([&] { return !stranger.outcomes.isEmpty(); }));
        // How the listener classes a connection that closes without a request is left open; it
        // just must not count as a delivered command line.
        QVERIFY(stranger.outcomes.first() != ForwardedConnectionOutcome::dispatched);
        QVERIFY(stranger.received.isEmpty());
    }

    // The real owner checks against a second process that runs as another user: a
    // listener of theirs that greets anyone gets no byte from us, and ours refuses
    // their command line.
    void processesOfAnotherUserAreRefusedBothWays()
    {
        if (::geteuid() != 0)
            QSKIP("running a process as another user needs root");
        // The port number has to be known before the foreign process starts, because it is passed
        // on its command line.
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QProcess foreignListener;
        runAsNobody(foreignListener);
        foreignListener.start(
            QStringLiteral(KORVANE_DESKTOP_PEER), { QStringLiteral("greeter"), QString::number(port) });
        QVERIFY(foreignListener.waitForStarted());
        QVERIFY(test::waitUntil(
            [&] { return foreignListener.canReadLine() || foreignListener.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(foreignListener.readLine(), QByteArray("listening\n"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("held by a process of another user")));

        // No check is passed, so the default one has to notice that the listener's process belongs
        // to another user.
        const bool forwarded = test::runTask(
            SingleInstance::forward({ QStringLiteral("--share"), QStringLiteral("/home/me/secret.pdf") }, port));

        QVERIFY(!forwarded);
        QVERIFY(test::waitUntil(
            [&] { return foreignListener.canReadLine() || foreignListener.state() == QProcess::NotRunning; }, 15000));
        // The greeter counts the bytes of each connection and prints the total when it ends. Zero
        // shows that not even part of the path left this process, although the greeter greets
        // everyone.
        QCOMPARE(foreignListener.readLine(), QByteArray("received 0\n"));
        // The greeter does not stop after a connection, so the test ends it rather than wait for
        // its safety timeout.
        foreignListener.kill();
        QVERIFY(foreignListener.waitForFinished());

        RecordingInstance first;
        QVERIFY(first.server);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("from a process of another user")));
        // Now the roles are swapped: the peer runs as the other user and tries to make the
        // instance in this process quit.
        const PeerResult foreignLaunch = runPeer(
            { QStringLiteral("launch"), first.port(), QStringLiteral("2000"), QStringLiteral("--quit") }, true);
        QCOMPARE(foreignLaunch.exitCode, 3); // an ordinary instance of its own
        QCOMPARE(first.outcomes, QList<ForwardedConnectionOutcome> { ForwardedConnectionOutcome::refusedPeer });
        QVERIFY(first.received.isEmpty());
    }

    // Connections beyond the cap wait, unchecked and ungreeted, until one ends.
    void connectionsBeyondTheCapWait()
    {
        SingleInstance::ListenOptions options;
        options.maxConcurrentConnections = 2;
        options.readDeadline = std::chrono::minutes(5);
        RecordingInstance first(options);
        QVERIFY(first.server);
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), first.server->serverPort());
            // The first two must have their greeting before the third connects, so that both
            // places are certainly taken by then.
            if (i < 2)
                QVERIFY(test::waitUntil([&] { return clients.back()->bytesAvailable() > 0; }));
        }
        // The server has the third connection in its queue, but nobody has picked it up, so no
        // greeting may have been sent.
        QVERIFY(test::waitUntil([&] { return first.server->hasPendingConnections(); }));
        QCOMPARE(clients[2]->bytesAvailable(), 0);

        clients[0]->write(SingleInstance::encodeRequest({ QStringLiteral("--sync-now"), QStringLiteral("/a") }));
        // Frees one place while client 1 keeps the other. No new connection arrives to prompt the
        // listener, so it has to return to the waiting one when a connection ends.
        clients[0]->disconnectFromHost();
        QVERIFY(test::waitUntil([&] { return clients[2]->bytesAvailable() > 0; }));
        QCOMPARE(clients[2]->readAll(), SingleInstance::greeting);
        clients[2]->write(SingleInstance::encodeRequest({ QStringLiteral("--copy-link"), QStringLiteral("/c") }));
        clients[2]->disconnectFromHost();

        QVERIFY(test::waitUntil([&] { return first.received.size() == 2; }));
        // Client 2 was greeted only after client 0 had finished, so its command line is the second
        // one received.
        QCOMPARE(first.received.at(1), (QStringList { QStringLiteral("--copy-link"), QStringLiteral("/c") }));
    }

    // A flood of connections from another user is refused a few at a time, with the
    // event loop's other work in between, and the listener still serves afterwards.
    void floodOfStrangersIsCheckedAFewPerTurn()
    {
        constexpr int cap = 4;
        constexpr int flood = 40;
        auto log = std::make_shared<QStringList>();
        SingleInstance::ListenOptions options;
        options.maxConcurrentConnections = cap;
        options.peerCheck = std::make_shared<LoggingRefusal>(log);
        RecordingInstance first(options);
        QVERIFY(first.server);
        // Each call covers a single message, so 40 refusals need 40 calls; a missing warning would
        // fail the test.
        for (int i = 0; i < flood; ++i)
            QTest::ignoreMessage(QtWarningMsg, "Refused a forwarded command line from a process of another user");
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // The event loop does not run between these calls, so the server can find many connections
        // waiting at once.
        for (int i = 0; i < flood; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), first.server->serverPort());
        }

        QVERIFY(test::waitUntil([&] { return first.outcomes.size() == flood; }));

        QCOMPARE(first.outcomes.count(ForwardedConnectionOutcome::refusedPeer), flood);
        QCOMPARE(log->count(QStringLiteral("check")), flood);
        // With a cap of 4, a fifth check in a row would mean the listener went on without giving
        // the event loop a turn. Emptying the whole queue in one go could log up to 40 in a row.
        QVERIFY2(longestRunOfChecks(*log) <= cap, qPrintable(QString::number(longestRunOfChecks(*log))));
        QVERIFY(first.received.isEmpty());
    }

    void forwardToNobodyFails()
    {
        quint16 port = 0;
        {
            // Once the probe closes at the end of the block, nothing listens on its port. The
            // forward then has no one to connect to and must report false, so that a launch can go
            // on by itself.
            std::unique_ptr<QTcpServer> probe = SingleInstance::tryBind(0);
            QVERIFY(probe);
            port = probe->serverPort();
        }
        QVERIFY(!test::runTask(SingleInstance::forward({ QStringLiteral("--quit") }, port)));
    }
};

KORVANE_TEST(SingleInstanceChannelTest)

#include "single_instance_channel_test.moc"

/*
 * These tests pin down how a second start of the program finds the first one and hands it its
 * arguments, and how the first one learns which user a connection belongs to. The path runs from a
 * port derived from the user name, through a bind that fails when the port is taken, to a request
 * and a greeting that are both text lines. Two peer checks follow. One reads a table in the style
 * of /proc/net/tcp, the other asks the kernel over sock_diag and holds a second check as its
 * fallback. The parsers run on fixed strings, while the live tests open real loopback sockets
 * inside this process.
 */
#include "desktop/proc_net_peer_credential_check.h"
#include "desktop/single_instance.h"
#include "desktop/sock_diag_peer_credential_check.h"
#include "platform_adapter/fake_environment.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace korvane;

// The port, the request bytes and the greeting form a contract between two separately started
// processes, so the expected values are written out as literals and not computed with the code
// under test. A change that breaks a row also breaks talking to a copy that is already running.
class SingleInstanceProtocolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test and takes its rows from the slot of the same name
    // ending in _data. The first three rows fit 47000 plus the 32-bit FNV-1a hash modulo 1000: an
    // empty name leaves the start value 2166136261, which gives 47261, and "a" hashes to
    // 3826002220, which gives 47220.
    void portFromUserName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        // Standard FNV-1a vectors: ASCII units equal the bytes.
        QTest::newRow("empty") << QString() << 47261;
        QTest::newRow("a") << QStringLiteral("a") << 47220;
        QTest::newRow("foobar") << QStringLiteral("foobar") << 47720;
        // One step per UTF-16 unit: U+20AC is combined whole (its UTF-8 bytes would give 47083).
        QTest::newRow("euro sign") << QStringLiteral("\u20AC") << 47075;
        QTest::newRow("latin-1 accent") << QStringLiteral("Jos\u00E9") << 47666;
    }
    void portFromUserName()
    {
        QFETCH(QString, name);
        QFETCH(int, port);
        // The port is widened to int so that it has the same type as the fetched column, because
        // QCOMPARE needs both sides alike.
        QCOMPARE(int(SingleInstance::portForUser(name)), port);
    }

    // USERNAME and USER lead to the same port when they hold the same name, and USERNAME wins when
    // both are set: alice with bob still gives 47479. With neither set the name counts as empty,
    // so the port is the 47261 of the "empty" row above.
    void portFollowsTheUserName()
    {
        FakeEnvironment onlyUsername;
        onlyUsername.set(QStringLiteral("USERNAME"), QStringLiteral("alice"));
        FakeEnvironment onlyUser;
        onlyUser.set(QStringLiteral("USER"), QStringLiteral("alice"));
        FakeEnvironment both = onlyUsername;
        both.set(QStringLiteral("USER"), QStringLiteral("bob"));

        QCOMPARE(int(SingleInstance::portFor(onlyUsername)), 47479);
        QCOMPARE(int(SingleInstance::portFor(onlyUser)), 47479);
        QCOMPARE(int(SingleInstance::portFor(both)), 47479);
        QCOMPARE(int(SingleInstance::portFor(FakeEnvironment())), 47261);
    }

    void requestBytesAreExact()
    {
        // Backslashes are doubled once by C++ and once more by JSON, so one separator in the path
        // is four characters in the expected literal.
        const QStringList args { QStringLiteral("--share"), QStringLiteral("C:\\Users\\a b\\x.txt") };
        QCOMPARE(SingleInstance::encodeRequest(args),
            QByteArray("KORVANE/1\n[\"--share\",\"C:\\\\Users\\\\a b\\\\x.txt\"]\n"));
        QCOMPARE(SingleInstance::greeting, QByteArray("KORVANE/1 ACK\n"));

        // A newline or non-ASCII text inside an argument survives the one-line framing.
        const QStringList awkward { QStringLiteral("line1\nline2"), QStringLiteral("d\u00E9j\u00E0 \u20AC") };
        const QByteArray encoded = SingleInstance::encodeRequest(awkward);
        // The two newlines are the one after the version line and the one after the array. The
        // newline inside "line1\nline2" has to travel as a JSON escape, since a raw one would make
        // the count three and cut the array in half for a reader that takes one line.
        QCOMPARE(encoded.count('\n'), 2);
        QCOMPARE(SingleInstance::decodeRequest(QString::fromUtf8(encoded)), std::optional<QStringList>(awkward));
    }

    void decodeRequest_data()
    {
        // The accepted column tells a refused request from one that carries no arguments. "[]" is
        // accepted with an empty list, while a bad header or bad JSON gives no list at all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("args");
        const QStringList none;
        QTest::newRow("share and windows path")
            << QStringLiteral("KORVANE/1\n[\"--share\",\"C:\\\\Users\\\\me\\\\doc.txt\"]\n") << true
            << QStringList { QStringLiteral("--share"), QStringLiteral("C:\\Users\\me\\doc.txt") };
        QTest::newRow("no trailing newline")
            << QStringLiteral("KORVANE/1\n[\"--quit\"]") << true << QStringList { QStringLiteral("--quit") };
        QTest::newRow("later lines ignored")
            << QStringLiteral("KORVANE/1\n[\"a\"]\n[\"b\"]\ngarbage") << true << QStringList { QStringLiteral("a") };
        QTest::newRow("numbers and booleans as text")
            << QStringLiteral("KORVANE/1\n[1,2.5,true,false,null]\n") << true
            << QStringList { QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("true"),
                   QStringLiteral("false"), QStringLiteral("null") };
        QTest::newRow("empty array") << QStringLiteral("KORVANE/1\n[]\n") << true << none;
        // The version line has to match exactly. Other case, a trailing space or a carriage return
        // refuses the request, which is stricter than the greeting, where surrounding blanks and
        // CRLF are let through.
        QTest::newRow("other version") << QStringLiteral("KORVANE/2\n[\"--quit\"]\n") << false << none;
        QTest::newRow("lower case") << QStringLiteral("korvane/1\n[\"--quit\"]\n") << false << none;
        QTest::newRow("trailing space") << QStringLiteral("KORVANE/1 \n[\"--quit\"]\n") << false << none;
        QTest::newRow("carriage return") << QStringLiteral("KORVANE/1\r\n[\"--quit\"]\n") << false << none;
        QTest::newRow("object") << QStringLiteral("KORVANE/1\n{\"a\":\"--quit\"}\n") << false << none;
        QTest::newRow("not json") << QStringLiteral("KORVANE/1\n[\"--quit\"\n") << false << none;
        QTest::newRow("header only") << QStringLiteral("KORVANE/1") << false << none;
        QTest::newRow("empty") << QString() << false << none;
    }
    void decodeRequest()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QStringList, args);
        const std::optional<QStringList> decoded = SingleInstance::decodeRequest(text);
        QCOMPARE(decoded.has_value(), accepted);
        // The optional is read only in the accepted rows, because it holds no value in the others.
        if (accepted)
            QCOMPARE(*decoded, args);
    }

    void greeting_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("verdict"); // -1 still waiting, 0 refused, 1 accepted
        QTest::newRow("exact") << QStringLiteral("KORVANE/1 ACK\n") << 1;
        QTest::newRow("crlf") << QStringLiteral("KORVANE/1 ACK\r\n") << 1;
        QTest::newRow("spaces around") << QStringLiteral("  KORVANE/1 ACK \n") << 1;
        QTest::newRow("more after the line") << QStringLiteral("KORVANE/1 ACK\nhello") << 1;
        // Without a newline the line may still be growing, so there is no verdict yet even though
        // the text so far is already right. The caller has to keep reading and ask again.
        QTest::newRow("no newline yet") << QStringLiteral("KORVANE/1 ACK") << -1;
        QTest::newRow("other answer") << QStringLiteral("KORVANE/1 NAK\n") << 0;
        QTest::newRow("other version") << QStringLiteral("KORVANE/2 ACK\n") << 0;
        // The first line alone decides. It is empty here, so the answer is a refusal although the
        // right greeting comes second.
        QTest::newRow("empty line") << QStringLiteral("\nKORVANE/1 ACK\n") << 0;
    }
    void greeting()
    {
        QFETCH(QString, received);
        QFETCH(int, verdict);
        const std::optional<bool> result = SingleInstance::checkGreeting(received);
        // The three-way result is folded into one int for the comparison: no value becomes -1,
        // false 0 and true 1.
        QCOMPARE(result ? int(*result) : -1, verdict);
    }

    void bindingATakenPortFails()
    {
        // Port 0 lets the system pick a free port, so the test does not depend on what else runs
        // on the machine. The first server has to stay alive until the second bind, as its
        // listening socket is what keeps the port taken.
        std::unique_ptr<QTcpServer> first = SingleInstance::tryBind(0);
        QVERIFY(first);
        QCOMPARE(first->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(!SingleInstance::tryBind(first->serverPort()));
    }
};

class ProcNetPeerCheckTest : public QObject {
    Q_OBJECT
private:
    using Endpoint = ProcNetPeerCredentialCheck::Endpoint;

    // The column titles that open the table. They belong in the fixture because the search has to
    // get past a line that holds no endpoints.
    static QByteArray heading()
    {
        return "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    }

private Q_SLOTS:
    void parsesKernelEndpoints()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the fixture rows are those of a little-endian kernel");
        const std::optional<Endpoint> v4 = ProcNetPeerCredentialCheck::parseEndpoint("0100007F:1F90");
        QVERIFY(v4);
        QCOMPARE(v4->address, QHostAddress(QStringLiteral("127.0.0.1")));
        QCOMPARE(v4->port, quint16(8080));

        const std::optional<Endpoint> mapped
            = ProcNetPeerCredentialCheck::parseEndpoint("0000000000000000FFFF00000100007F:B7F4");
        QVERIFY(mapped);
        QVERIFY(
            mapped->address.isEqual(QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress::ConvertV4MappedToIPv4));
        QCOMPARE(mapped->port, quint16(0xB7F4));

        // Refused in turn: no port, a digit that is not hexadecimal, an address of six digits
        // instead of eight, and a port that does not fit in 16 bits.
        QVERIFY(!ProcNetPeerCredentialCheck::parseEndpoint("0100007F"));
        QVERIFY(!ProcNetPeerCredentialCheck::parseEndpoint("0100007G:1F90"));
        QVERIFY(!ProcNetPeerCredentialCheck::parseEndpoint("00007F:1F90"));
        QVERIFY(!ProcNetPeerCredentialCheck::parseEndpoint("0100007F:1FFFFF"));
    }

    void findsThePeersOwnRow()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the fixture rows are those of a little-endian kernel");
        // Server 127.0.0.1:47261 (B89D), peer 127.0.0.1:46580 (B5F4). The server's own
        // accepted socket (uid 1000) must not be taken for the peer's (uid 1001).
        const QByteArray table = heading()
            + "   0: 0100007F:B89D 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
              "   1: 0100007F:B89D 0100007F:B5F4 01 00000000:00000000 00:00000000 00000000  1000        0 2 1\n"
              "   2: 0100007F:B5F4 0100007F:B89D 01 00000000:00000000 00:00000000 00000000  1001        0 3 1\n";
        const Endpoint server { QHostAddress(QStringLiteral("127.0.0.1")), 0xB89D };
        const Endpoint peer { QHostAddress(QStringLiteral("127.0.0.1")), 0xB5F4 };
        // A row belongs to the socket whose local address comes first, so the peer's row has the
        // peer as local and the server as remote end. Swapping the two arguments finds row 1 and
        // uid 1000 instead. Row 0 is the listener, whose remote end is all zeros, so it matches
        // neither way.
        QCOMPARE(ProcNetPeerCredentialCheck::findOwnerUid(table, peer, server), std::optional<uint>(1001));
        QCOMPARE(ProcNetPeerCredentialCheck::findOwnerUid(table, server, peer), std::optional<uint>(1000));
        // One port off, B5F5 instead of B5F4, must give no owner rather than the nearest row.
        const Endpoint otherPeer { QHostAddress(QStringLiteral("127.0.0.1")), 0xB5F5 };
        QCOMPARE(ProcNetPeerCredentialCheck::findOwnerUid(table, otherPeer, server), std::nullopt);
        QCOMPARE(ProcNetPeerCredentialCheck::findOwnerUid("garbage\n\n  0: x y z\n", peer, server), std::nullopt);
    }

    // A real loopback connection inside this process: its peer is this user.
    void liveConnectionOfThisUserPasses()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
        QVERIFY(test::waitUntil([&] { return server.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());

        QVERIFY(ProcNetPeerCredentialCheck().isSameUser(*accepted));

        // The same connection listed under another owner, or not listed, is refused.
        QTemporaryDir fakeProc;
        QVERIFY(fakeProc.isValid());
        // The directory is still empty here, so this covers a table that cannot be read: no answer
        // counts as a refusal.
        QVERIFY(!ProcNetPeerCredentialCheck(fakeProc.path()).isSameUser(*accepted));
        QFile tcp(fakeProc.filePath(QStringLiteral("tcp")));
        QVERIFY(tcp.open(QIODevice::WriteOnly));
        QFile real(QStringLiteral("/proc/net/tcp"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray ownUid = QByteArray::number(::geteuid());
        QByteArray rewritten;
        for (const QByteArray& line : real.readAll().split('\n')) {
            // Collapsing the padding puts the uid at index 7, after the row number, both
            // endpoints, the state, the queues, the timer and the retransmit count. The heading
            // splits differently, but its field 7 is a word and never equals the uid, so it passes
            // through unchanged.
            QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 7 && fields.at(7) == ownUid)
                fields[7] = QByteArray::number(::geteuid() + 1);
            rewritten += fields.join(' ') + '\n';
        }
        tcp.write(rewritten);
        // Closing flushes the buffered rows to disk. The check opens the file by its path and
        // could otherwise see an empty or partial table.
        tcp.close();
        QVERIFY(!ProcNetPeerCredentialCheck(fakeProc.path()).isSameUser(*accepted));
    }
};

// The kernel's answer about real loopback sockets of this process.
class SockDiagPeerCheckTest : public QObject {
    Q_OBJECT
private:
    // Decides like a stranger check, counting how often it was asked.
    class CountingFallback final : public PeerCredentialCheck {
    public:
        // Answers false, so a passing check cannot have got its result from here. The counter is
        // mutable because the interface's method is const.
        bool isSameUser(const QTcpSocket&) const override
        {
            ++calls;
            return false;
        }
        mutable int calls = 0;
    };

private Q_SLOTS:
    void ownersOfBothEndsAreThisUser()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
        QVERIFY(test::waitUntil([&] { return server.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
        // The accepted socket can exist before the client object has noticed the connection, and
        // its local port is needed for the lookup below.
        QVERIFY(test::waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
        const SockDiagPeerCredentialCheck::Lookup owner = SockDiagPeerCredentialCheck::findOwner(
            client.localAddress(), client.localPort(), client.peerAddress(), client.peerPort());
        if (owner.result == SockDiagPeerCredentialCheck::Lookup::Result::unavailable)
            QSKIP("this kernel refuses sock_diag queries");
        QCOMPARE(owner.result, SockDiagPeerCredentialCheck::Lookup::Result::found);
        QCOMPARE(owner.uid, uint(::geteuid()));
        // The test shares ownership with the check so that it can read the counter afterwards.
        auto fallback = std::make_shared<CountingFallback>();
        const SockDiagPeerCredentialCheck check(fallback);

        // The listener checks its client; the client checks the listener's socket.
        QVERIFY(check.isSameUser(*accepted));
        QVERIFY(check.isSameUser(client));
        QCOMPARE(fallback->calls, 0); // the kernel answered; no table was read
    }

    void socketThatDoesNotExistIsAStranger()
    {
        // The probe server is destroyed when the lambda returns, which frees the port it was
        // given. No connection was made on it, so no socket is left for the lookup to find, and 0
        // reports that listening failed.
        const quint16 unused = [] {
            QTcpServer probe;
            return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
        }();
        QVERIFY(unused != 0);
        const SockDiagPeerCredentialCheck::Lookup owner = SockDiagPeerCredentialCheck::findOwner(
            QHostAddress(QHostAddress::LocalHost), unused, QHostAddress(QHostAddress::LocalHost), unused);
        QCOMPARE(owner.result, SockDiagPeerCredentialCheck::Lookup::Result::notFound);
    }
};

KORVANE_TEST(SingleInstanceProtocolTest)
KORVANE_TEST(ProcNetPeerCheckTest)
KORVANE_TEST(SockDiagPeerCheckTest)

#include "single_instance_protocol_test.moc"

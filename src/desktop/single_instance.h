#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace korvane {

class Environment;
class PeerCredentialCheck;
class SingleInstanceListener;

struct SingleInstanceListenOptions {
    // Who may forward; a peer of another user is dropped before the greeting.
    std::shared_ptr<const PeerCredentialCheck> peerCheck;
    // Largest request one connection may send; beyond it the connection is cut.
    qsizetype maxRequestBytes = 64 * 1024;
    // Time a connection may take from acceptance to the end of its request.
    std::chrono::milliseconds readDeadline { 10'000 };
    // Connections served at once, and peers checked per turn of the event loop; further
    // connections wait in the queue, so a flood never holds up the UI thread.
    int maxConcurrentConnections = 8;
};

// One running instance per user: the first launch binds a loopback port derived from the
// user name; a later launch connects, checks the greeting, sends its command line and
// exits. The wire bytes are shared with every other build of the client, so they never
// change: greeting "KORVANE/1 ACK\n"; request "KORVANE/1\n" + compact JSON array + "\n".
class SingleInstance {
public:
    using Handler = std::function<void(const QStringList& args)>;

    using ListenOptions = SingleInstanceListenOptions;

    static inline const QByteArray greeting = QByteArrayLiteral("KORVANE/1 ACK\n");
    static inline const QByteArray requestHeader = QByteArrayLiteral("KORVANE/1");
    static constexpr std::chrono::milliseconds ackTimeout { 2000 };

    // USERNAME, else USER, else empty, as the environment answers them.
    static QString userName(const Environment& env);
    // 32-bit FNV-1a over the UTF-16 code units, one unit per step.
    static quint32 fnv1a(const QString& text);
    static quint16 portForUser(const QString& userName);
    static quint16 portFor(const Environment& env);
    // The port of the user this process runs as.
    static quint16 port();

    // The bound server, or none when the port cannot be bound (another instance holds it).
    static std::unique_ptr<QTcpServer> tryBind(quint16 port = SingleInstance::port());

    // True when the running instance greeted correctly and the request was written,
    // flushed and the connection closed. The port is predictable, so a process of another
    // user may hold it: the listener's owner is checked after the greeting and a stranger
    // gets nothing (false). Without a check, the platform's own is used.
    static QCoro::Task<bool> forward(QStringList args, quint16 port = SingleInstance::port(),
        std::chrono::milliseconds ackWait = ackTimeout, std::shared_ptr<const PeerCredentialCheck> listenerCheck = {});

    // Starts accepting forwarded command lines on the server; the listener is a child of
    // the server. Without a peer check in the options, the platform's own is used.
    static SingleInstanceListener* listen(QTcpServer* server, Handler handler, ListenOptions options = {});

    // Whether the other end of a loopback connection runs as this user, as this platform
    // can tell.
    static std::shared_ptr<const PeerCredentialCheck> platformPeerCheck();

    static bool isQuitRequest(const QStringList& args);

    static QByteArray encodeRequest(const QStringList& args);
    // The command line of a complete request text, or none when it is not framed right.
    static std::optional<QStringList> decodeRequest(const QString& text);
    // Whether a greeting buffer's first line is the expected greeting (surrounding white
    // space ignored); none while no full line has arrived.
    static std::optional<bool> checkGreeting(const QString& received);
};

} // namespace korvane

#pragma once

#include "core/common/next_turn.h"
#include "features/docs/domain/docs_session.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace korvane {

struct WopiLaunchServerLimits {
    // Connections held at once; the rest wait in the server's queue, then the kernel's.
    int maxOpenConnections = 8;
    // Time a connection may stay from its acceptance to its end: its request head and
    // the answer going out.
    std::chrono::milliseconds connectionDeadline { 5000 };
};

// The one-shot page that hands the access token to the editor by a form POST: served on
// 127.0.0.1 only, at a path of 32 hex characters from the system's secure random source,
// only once, and only to connections of the user running the application. The page's
// address may have gone through a command line, which every local user can read, and the
// server lives in the application's process: a connection of another user is closed as
// it is accepted, unanswered, so that none can hold the process's descriptors; the
// connections let in are few at a time and each is cut at its deadline. "/favicon.ico"
// gets 204, anything else 404. A request whose head grows beyond kMaxRequestBytes is
// dropped unanswered. Every answer closes its connection.
class WopiLaunchServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    // Whether a connection may be served at all.
    using PeerCheck = std::function<bool(const QTcpSocket& socket)>;

    // A listening server with its page; none when no port could be bound.
    static std::unique_ptr<WopiLaunchServer> start(const DocsSession& session);
    // A listening server of any one-shot page, for the connections the check lets in.
    static std::unique_ptr<WopiLaunchServer> serve(
        QByteArray page, PeerCheck peerCheck, WopiLaunchServerLimits limits = {});
    ~WopiLaunchServer() override;

    // "http://127.0.0.1:<port>/<path>".
    QUrl pageUrl() const { return m_pageUrl; }
    bool isListening() const;
    bool pageServed() const { return m_served; }
    // Connections let in and not yet gone.
    int openConnectionCount() const { return m_open; }
    // Stops listening and drops open connections at once; safe to call twice.
    void close();

private:
    WopiLaunchServer(QByteArray page, PeerCheck peerCheck, WopiLaunchServerLimits limits);
    bool listen();
    void acceptPending();
    void hold(QTcpSocket* socket);
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& path);

    QByteArray m_page;
    PeerCheck m_peerCheck;
    WopiLaunchServerLimits m_limits;
    QString m_path;
    QUrl m_pageUrl;
    QTcpServer* m_server;
    bool m_served = false;
    int m_open = 0;
    int m_checkedThisTurn = 0;
    NextTurn m_nextTurn { this, [this] {
        m_checkedThisTurn = 0;
        acceptPending();
    } };
};

} // namespace korvane

/*
 * Serves one HTML page, once, through a minimal HTTP/1.1 exchange on a loopback port. A new
 * connection goes from acceptPending(), which checks the peer, to hold(), which counts it and sets
 * its deadline; readFrom() then gathers the request head and answer() replies and hangs up. m_open
 * and m_checkedThisTurn limit how much is taken on, and m_nextTurn resumes accepting once there is
 * room again.
 */
#include "features/docs/application/wopi_launch_server.h"

#include "features/docs/application/loopback_peer.h"
#include "features/docs/domain/wopi_launch_page.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace korvane {

namespace {

QString randomLaunchPath()
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    QString path(QStringLiteral("/"));
    QRandomGenerator* random = QRandomGenerator::system();
    // 32 digits of 16 equally likely values give 128 random bits.
    for (int i = 0; i < 32; ++i)
        path.append(QLatin1Char(kHexDigits[random->bounded(16)]));
    return path;
}

QByteArray launchResponse(int status, const QByteArray& reason, const QByteArray& extraHeaders, const QByteArray& body)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += extraHeaders;
    if (status != 204) // a 204 carries no length at all
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += body;
    return response;
}

} // namespace

WopiLaunchServer::WopiLaunchServer(QByteArray page, PeerCheck peerCheck, WopiLaunchServerLimits limits)
    : m_page(std::move(page))
    , m_peerCheck(std::move(peerCheck))
    , m_limits(limits)
    , m_path(randomLaunchPath())
    , m_server(new QTcpServer(this))
{
    // With a cap of zero or less the loop in acceptPending() would never take a connection.
    m_limits.maxOpenConnections = std::max(1, m_limits.maxOpenConnections);
    // Accepted connections wait in the server's queue until taken; beyond it they wait in
    // the kernel's, which costs the process nothing.
    m_server->setMaxPendingConnections(m_limits.maxOpenConnections);
    connect(m_server, &QTcpServer::newConnection, this, &WopiLaunchServer::acceptPending);
}

WopiLaunchServer::~WopiLaunchServer()
{
    close();
}

std::unique_ptr<WopiLaunchServer> WopiLaunchServer::start(const DocsSession& session)
{
    const QString page = buildWopiFormPostHtml(session.accessToken, session.accessTokenTtl, session.editorUrl);
    return serve(page.toUtf8(), &isOwnUsersLoopbackPeer);
}

std::unique_ptr<WopiLaunchServer> WopiLaunchServer::serve(
    QByteArray page, PeerCheck peerCheck, WopiLaunchServerLimits limits)
{
    std::unique_ptr<WopiLaunchServer> server(new WopiLaunchServer(std::move(page), std::move(peerCheck), limits));
    if (!server->listen())
        return nullptr;
    return server;
}

bool WopiLaunchServer::listen()
{
    // Port 0 lets the system pick a free port, so the page's address can only be built once
    // listening has succeeded.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_pageUrl = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(m_path));
    return true;
}

bool WopiLaunchServer::isListening() const
{
    return m_server->isListening();
}

void WopiLaunchServer::close()
{
    // Closing the listener first keeps new connections out while the held ones are dropped. Their
    // deletion is deferred, so m_open falls only when the event loop gets to it.
    m_server->close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->abort();
        socket->deleteLater();
    }
}

// The peer is checked as its connection is taken, and at most maxOpenConnections peers
// per turn of the event loop: a flood of connections never holds up the UI thread.
void WopiLaunchServer::acceptPending()
{
    // Refused peers count against the turn as well: with a cap of 8, a ninth connection waits for
    // the next turn even if the first eight were all turned away.
    const int cap = m_limits.maxOpenConnections;
    while (m_open < cap && m_checkedThisTurn < cap && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++m_checkedThisTurn;
        if (m_peerCheck && m_peerCheck(*socket)) {
            hold(socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    // Requested even when the queue is empty, because the callback also resets m_checkedThisTurn.
    // Without that the count would build up over separate connections until nothing more was
    // accepted.
    if (m_checkedThisTurn > 0)
        m_nextTurn.request();
}

void WopiLaunchServer::hold(QTcpSocket* socket)
{
    ++m_open;
    socket->setParent(this);
    // The place is given back when the socket is destroyed, so it is counted down once however the
    // connection ended. Connections already queued do not announce themselves again, hence the
    // request for another turn.
    connect(socket, &QObject::destroyed, this, [this] {
        --m_open;
        if (m_server->hasPendingConnections())
            m_nextTurn.request();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so the timer lapses if the socket goes first.
    QTimer::singleShot(m_limits.connectionDeadline, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // Bytes that arrived before readyRead was connected would raise no signal of their own.
    readFrom(socket);
}

void WopiLaunchServer::readFrom(QTcpSocket* socket)
{
    // Anything after the first complete head, such as a form body, is ignored.
    if (socket->property("korvaneAnswered").toBool())
        return;
    QByteArray head = socket->property("korvaneHead").toByteArray();
    // Reads up to one byte past the limit, which is enough to tell a head that is too long from
    // one that just fits: with 16384 bytes gathered, one more is read, and 16385 without a blank
    // line ends the connection.
    head += socket->read(kMaxRequestBytes + 1 - head.size());
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxRequestBytes) {
            socket->abort();
            socket->deleteLater();
        } else {
            socket->setProperty("korvaneHead", head);
        }
        return;
    }
    // "GET /abc?x=1 HTTP/1.1" gives three parts, and the target becomes "/abc". The method and the
    // version are not examined.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setProperty("korvaneAnswered", true);
    QByteArray target = requestLine.at(1);
    const qsizetype queryStart = target.indexOf('?');
    if (queryStart >= 0)
        target.truncate(queryStart);
    answer(socket, target);
}

// Every method gets the same answer: the editor's frame posts, a browser may prefetch.
void WopiLaunchServer::answer(QTcpSocket* socket, const QByteArray& path)
{
    QByteArray response;
    if (!m_served && path == m_path.toLatin1()) {
        // Marked before the page is written, so a second request gets 404 even if this transfer
        // fails.
        m_served = true;
        response = launchResponse(200, "OK",
            "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n", m_page);
    } else if (path == "/favicon.ico") {
        response = launchResponse(204, "No Content", {}, {});
    } else {
        response = launchResponse(404, "Not Found", {}, {});
    }
    socket->write(response);
    // Unlike abort(), this lets the written bytes go out before the connection closes; the
    // disconnected signal then deletes the socket.
    socket->disconnectFromHost();
}

} // namespace korvane

#include "moc_wopi_launch_server.cpp"

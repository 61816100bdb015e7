/*
 * Accepts connections on the loopback address, reads one CONNECT head from each, and either
 * answers with an error or joins the client to the asked port on the same machine. Control runs
 * from accept() to readHead(), then to answer() or tunnel(), driven by socket signals, so an event
 * loop must run. Client sockets are children of the proxy and upstream sockets children of their
 * client, which is how stop() and destruction reach them. ScopedApplicationProxy is independent of
 * this and swaps Qt's global proxy setting.
 */
#include "support/fake_connect_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace korvane::test {

namespace {

// Bounds what is buffered for a client that never sends the blank line ending the head.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "Connection established";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 405:
        return "Method Not Allowed";
    case 407:
        return "Proxy Authentication Required";
    case 502:
        return "Bad Gateway";
    default:
        return "Refused";
    }
}

} // namespace

FakeConnectProxy::FakeConnectProxy(QObject* parent)
    : QObject(parent)
{
}

FakeConnectProxy::~FakeConnectProxy()
{
    stop();
}

bool FakeConnectProxy::start()
{
    m_server = new QTcpServer(this);
    // The application proxy a test sets must not apply to the proxy itself.
    m_server->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system pick a free one, known only after listen() succeeds; proxy() is of
    // use from then on.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &FakeConnectProxy::accept);
    return true;
}

void FakeConnectProxy::stop()
{
    if (m_server)
        m_server->close();
    // Direct children are the clients alone. Aborting one emits disconnected, which closes its
    // upstream through the link made in tunnel().
    for (QTcpSocket* client : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        client->abort();
}

QNetworkProxy FakeConnectProxy::proxy(const QString& user, const QString& password) const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port, user, password);
}

void FakeConnectProxy::requireCredentials(const QByteArray& user, const QByteArray& password)
{
    // Kept in the form of the header value, since readHead() compares the whole text: even "basic"
    // in lower case is refused.
    m_expectedAuthorization = "Basic " + QByteArray(user + ':' + password).toBase64();
}

void FakeConnectProxy::accept()
{
    // One newConnection signal can stand for several waiting clients, hence the loop.
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        // The socket is born a child of the server; stop() would not find it there.
        client->setParent(this);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readHead(client); });
    }
}

void FakeConnectProxy::readHead(QTcpSocket* client)
{
    // The head is read once; from then on the tunnel's own relay takes the bytes.
    QByteArray head = client->property("head").toByteArray() + client->readAll();
    // The head may come in pieces: what has arrived waits in the "head" property until the blank
    // line is in.
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHeadBytes)
            answer(client, 400);
        else
            client->setProperty("head", head);
        return;
    }
    // Cuts only this object's readyRead handler; the deleteLater on disconnected stays.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // Bytes past the four of the blank line already belong to the tunnel and must reach the target
    // first.
    const QByteArray early = head.mid(end + 4);
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || request[0] != "CONNECT") {
        answer(client, 405);
        return;
    }
    QByteArray authorization;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "proxy-authorization")
            authorization = line.mid(colon + 1).trimmed();
    }
    const QByteArray target = request[1];
    // Recorded before any refusal, and both lists grow together, so the same index in each means
    // the same CONNECT.
    m_targets.append(target);
    m_authorizations.append(authorization);
    const qsizetype colon = target.lastIndexOf(':');
    const QByteArray port = colon > 0 ? target.mid(colon + 1) : QByteArray();
    // toUShort() gives 0 for a missing port, for text and for numbers above 65535, so all of these
    // get the 400.
    if (port.toUShort() == 0) {
        answer(client, 400);
        return;
    }
    if (m_refusal != 0) {
        answer(client, m_refusal);
        return;
    }
    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization) {
        answer(client, 407, "Proxy-Authenticate: Basic realm=\"fake\"\r\n");
        return;
    }
    tunnel(client, port, early);
}

void FakeConnectProxy::answer(QTcpSocket* client, int status, const QByteArray& extraHeaders)
{
    client->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n" + extraHeaders
        + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes after the pending bytes are written; abort() would drop the answer.
    client->disconnectFromHost();
}

void FakeConnectProxy::tunnel(QTcpSocket* client, const QByteArray& port, const QByteArray& early)
{
    auto* upstream = new QTcpSocket(client);
    upstream->setProxy(QNetworkProxy::NoProxy);
    connect(upstream, &QTcpSocket::connected, this, [this, client, upstream, early] {
        ++m_tunnels;
        client->write("HTTP/1.1 200 " + reasonOf(200) + "\r\n\r\n");
        if (!early.isEmpty())
            upstream->write(early);
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // Bytes that came while the upstream was connecting raised readyRead with no handler
        // attached. Without this they would wait for the client to send more, which may never
        // happen.
        if (client->bytesAvailable() > 0)
            upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::errorOccurred, this, [this, client, upstream] {
        // Errors also arrive when an open tunnel ends, and a 502 written then would land inside
        // the tunnelled data. The "connected" property tells the two cases apart.
        if (upstream->state() != QAbstractSocket::ConnectedState && !upstream->property("connected").toBool())
            answer(client, 502);
    });
    connect(upstream, &QTcpSocket::connected, upstream, [upstream] { upstream->setProperty("connected", true); });
    // Called last, so that the handlers above are in place before the connection can succeed or
    // fail.
    upstream->connectToHost(QHostAddress::LocalHost, port.toUShort());
}

ScopedApplicationProxy::ScopedApplicationProxy(const QNetworkProxy& proxy)
    : m_previous(QNetworkProxy::applicationProxy())
{
    QNetworkProxy::setApplicationProxy(proxy);
}

ScopedApplicationProxy::~ScopedApplicationProxy()
{
    // Nested scopes must end in reverse order, or an older setting overwrites the one still
    // wanted.
    QNetworkProxy::setApplicationProxy(m_previous);
}

} // namespace korvane::test

#include "moc_fake_connect_proxy.cpp"

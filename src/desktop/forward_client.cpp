#include "desktop/forward_client.h"

#include "desktop/desktop_log.h"
#include "desktop/peer_credential_check.h"
#include "desktop/single_instance.h"

#include <QHostAddress>

namespace korvane::Internal {

namespace {
// A greeting is one short line; a peer that sends more without a newline is not ours.
constexpr qsizetype kMaxGreetingBytes = 1024;
} // namespace

ForwardClient::ForwardClient(QByteArray request, quint16 port, std::chrono::milliseconds ackWait,
    std::shared_ptr<const PeerCredentialCheck> listenerCheck, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_port(port)
    , m_listenerCheck(std::move(listenerCheck))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(ackWait);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ForwardClient::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &ForwardClient::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { finish(false); });
}

void ForwardClient::start()
{
    m_deadline.start();
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
}

void ForwardClient::onReadyRead()
{
    if (m_greeted || m_done)
        return;
    m_received += m_socket.read(kMaxGreetingBytes - m_received.size() + 1);
    const std::optional<bool> greetingOk = SingleInstance::checkGreeting(QString::fromUtf8(m_received));
    if (!greetingOk) {
        if (m_received.size() > kMaxGreetingBytes)
            finish(false);
        return;
    }
    if (!*greetingOk) {
        finish(false);
        return;
    }
    // Checked once greeted, when the listener has accepted the connection as its own
    // socket. The command line carries file paths: a stranger gets none of it.
    if (!m_listenerCheck || !m_listenerCheck->isSameUser(m_socket)) {
        qCWarning(lcSingleInstance) << "The single-instance port is held by a process of another user; not "
                                       "forwarding the command line";
        finish(false);
        return;
    }
    m_greeted = true;
    if (m_socket.write(m_request) != m_request.size()) {
        finish(false);
        return;
    }
    m_socket.flush();
    // Closes once everything queued is written; disconnected follows.
    m_socket.disconnectFromHost();
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void ForwardClient::onDisconnected()
{
    finish(m_greeted && m_socket.bytesToWrite() == 0);
}

void ForwardClient::finish(bool delivered)
{
    if (m_done)
        return;
    m_done = true;
    m_delivered = delivered;
    m_deadline.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    Q_EMIT finished();
}

} // namespace korvane::Internal

#include "moc_forward_client.cpp"

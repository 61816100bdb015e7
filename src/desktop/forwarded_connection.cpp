/*
 * Serves one accepted socket from greeting to result. After start, incoming bytes gather in a
 * buffer until the peer closes its side, and only then is the request decoded. The deadline, the
 * size cap, a network error, a refusal and the normal close all end in finish, which lets only the
 * first outcome through.
 */
#include "desktop/forwarded_connection.h"

#include "desktop/desktop_log.h"
#include "desktop/single_instance.h"

#include <QTcpSocket>

namespace korvane::Internal {

ForwardedConnection::ForwardedConnection(
    QTcpSocket* socket, qsizetype maxBytes, std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxBytes(maxBytes)
{
    m_socket->setParent(this);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadline);
}

void ForwardedConnection::refuse(ForwardedConnectionOutcome outcome)
{
    // Meant to be called instead of start: no greeting has been written and no socket signal is
    // connected yet.
    finish(outcome);
}

void ForwardedConnection::start()
{
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        qCWarning(lcSingleInstance) << "Dropped a forwarded command line that did not end in time";
        finish(ForwardedConnectionOutcome::timedOut);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { drain(); });
    connect(m_socket, &QTcpSocket::disconnected, this, &ForwardedConnection::onPeerClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer closing its side is the normal end of a request (disconnected follows).
        if (error != QAbstractSocket::RemoteHostClosedError)
            finish(ForwardedConnectionOutcome::failed);
    });
    // Runs once for the whole request; arriving data does not restart it, so a slow trickle is cut
    // too.
    m_deadline.start();
    m_socket->write(SingleInstance::greeting);
}

bool ForwardedConnection::drain()
{
    while (!m_done && m_socket->bytesAvailable() > 0) {
        // Asks for one byte beyond the cap to tell a full buffer from an overflow: with a cap of
        // 10 and 8 bytes held, it reads up to 3, and 11 bytes is too large while 10 passes.
        m_buffer += m_socket->read(m_maxBytes - m_buffer.size() + 1);
        if (m_buffer.size() > m_maxBytes) {
            qCWarning(lcSingleInstance) << "Cut a forwarded command line longer than" << m_maxBytes << "bytes";
            finish(ForwardedConnectionOutcome::tooLarge);
        }
    }
    return !m_done;
}

void ForwardedConnection::onPeerClosed()
{
    // Bytes may still be unread when the close is signalled; draining them can itself exceed the
    // cap and finish.
    if (m_done || !drain())
        return;
    // Decoded once at the end, so a character split across two chunks stays whole.
    m_commandLine = SingleInstance::decodeRequest(QString::fromUtf8(m_buffer));
    finish(m_commandLine ? ForwardedConnectionOutcome::dispatched : ForwardedConnectionOutcome::ignored);
}

void ForwardedConnection::finish(ForwardedConnectionOutcome outcome)
{
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    // Disconnected before the abort, whose own disconnected signal would otherwise call back into
    // onPeerClosed.
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT finished(outcome);
}

} // namespace korvane::Internal

#include "moc_forwarded_connection.cpp"

/*
 * Accepts connections on a QTcpServer and passes the command line they carry to a handler.
 * acceptPending wraps each waiting socket in a ForwardedConnection and starts or refuses it;
 * onConnectionFinished later reports the outcome. The listener is a child of the server and is
 * deleted with it.
 */
#include "core/desktop/single_instance_listener.h"

#include "core/desktop/desktop_log.h"
#include "core/desktop/forwarded_connection.h"
#include "core/desktop/peer_credential_check.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace korvane {

SingleInstanceListener::SingleInstanceListener(
    QTcpServer* server, SingleInstance::Handler handler, SingleInstance::ListenOptions options)
    : QObject(server)
    , m_server(server)
    , m_handler(std::move(handler))
    , m_options(std::move(options))
{
    qRegisterMetaType<ForwardedConnectionOutcome>();
    connect(m_server, &QTcpServer::newConnection, this, &SingleInstanceListener::acceptPending);
    // Takes connections that were queued before the signal was connected and so announced nothing
    // to this object.
    acceptPending();
}

void SingleInstanceListener::acceptPending()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection
            = new Internal::ForwardedConnection(socket, m_options.maxRequestBytes, m_options.readDeadline, this);
        // Connected before start() or refuse(), so that an outcome emitted straight away is not
        // missed.
        connect(connection, &Internal::ForwardedConnection::finished, this,
            [this, connection](ForwardedConnectionOutcome outcome) { onConnectionFinished(connection, outcome); });
        // Without a peer check in the options, every connection is refused.
        if (m_options.peerCheck && m_options.peerCheck->isSameUser(*socket)) {
            connection->start();
        } else {
            qCWarning(lcSingleInstance) << "Refused a forwarded command line from a process of another user";
            connection->refuse(ForwardedConnectionOutcome::refusedPeer);
        }
    }
}

void SingleInstanceListener::onConnectionFinished(
    Internal::ForwardedConnection* connection, ForwardedConnectionOutcome outcome)
{
    const std::optional<QStringList> commandLine = connection->commandLine();
    // Deleted later because the connection is still emitting `finished`; its command line has been
    // copied out by now.
    connection->deleteLater();
    Q_EMIT connectionFinished(outcome);
    if (outcome == ForwardedConnectionOutcome::dispatched && commandLine && m_handler)
        m_handler(*commandLine);
}

} // namespace korvane

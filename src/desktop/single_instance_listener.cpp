/*
 * Takes connections from the server's queue, checks who owns the other end and passes finished
 * command lines to the handler. acceptPending() is the one way in, called at construction, on new
 * connections and on later turns of the event loop. Two counters hold it back: connections in
 * progress, lowered as they finish, and peers checked this turn, reset by the next turn.
 */
#include "desktop/single_instance_listener.h"

#include "desktop/desktop_log.h"
#include "desktop/forwarded_connection.h"
#include "desktop/peer_credential_check.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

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
    // Connections that queued up before the signal was connected would otherwise wait for the next
    // newcomer.
    acceptPending();
}

void SingleInstanceListener::acceptPending()
{
    // At least one, since a cap of zero or less would accept nothing.
    const int cap = std::max(1, m_options.maxConcurrentConnections);
    // Refused peers free their place quickly, so the active count alone would not bound the work.
    // With a cap of 8, the ninth check waits for the next turn.
    while (m_active < cap && m_checkedThisTurn < cap && m_server->hasPendingConnections()) {
        ++m_checkedThisTurn;
        acceptOne();
    }
    // The next turn resets the check count; without this request it would stay at the cap and
    // accepting would stop.
    if (m_checkedThisTurn > 0)
        m_nextTurn.request();
}

void SingleInstanceListener::acceptOne()
{
    QTcpSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    auto* connection
        = new Internal::ForwardedConnection(socket, m_options.maxRequestBytes, m_options.readDeadline, this);
    connect(connection, &Internal::ForwardedConnection::finished, this,
        [this, connection](ForwardedConnectionOutcome outcome) { onConnectionFinished(connection, outcome); });
    // Counted, and the signal connected, before start() or refuse(), so that a connection
    // finishing at once is still counted down.
    ++m_active;
    if (m_options.peerCheck && m_options.peerCheck->isSameUser(*socket)) {
        connection->start();
    } else {
        qCWarning(lcSingleInstance) << "Refused a forwarded command line from a process of another user";
        connection->refuse(ForwardedConnectionOutcome::refusedPeer);
    }
}

void SingleInstanceListener::onConnectionFinished(
    Internal::ForwardedConnection* connection, ForwardedConnectionOutcome outcome)
{
    --m_active;
    // A free place: the next waiting connection is taken on a later turn. Decided before
    // the handler runs, which may end the application and this listener with it.
    if (m_server->hasPendingConnections())
        m_nextTurn.request();
    // Taken out before the connection is given up. The handler comes last because nothing here may
    // be touched after it.
    const std::optional<QStringList> commandLine = connection->commandLine();
    connection->deleteLater();
    Q_EMIT connectionFinished(outcome);
    if (outcome == ForwardedConnectionOutcome::dispatched && commandLine && m_handler)
        m_handler(*commandLine);
}

} // namespace korvane

#include "moc_single_instance_listener.cpp"

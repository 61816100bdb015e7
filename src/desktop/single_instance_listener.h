#pragma once

#include "core/common/next_turn.h"
#include "desktop/forwarded_connection_outcome.h"
#include "desktop/single_instance.h"

#include <QObject>

class QTcpServer;

namespace korvane {

namespace Internal {
class ForwardedConnection;
}

// Accepts forwarded command lines on the single-instance server: checks each peer, then
// hands each well-framed command line to the handler when the peer closes its side.
// It serves at most maxConcurrentConnections at once and checks at most as many peers
// per turn of the event loop; the rest wait in the server's queue (and then the
// kernel's), so a flood of connections from another user never freezes the UI.
class SingleInstanceListener : public QObject {
    Q_OBJECT
public:
    SingleInstanceListener(QTcpServer* server, SingleInstance::Handler handler, SingleInstance::ListenOptions options);

Q_SIGNALS:
    // After each connection is done with; for diagnostics and tests.
    void connectionFinished(korvane::ForwardedConnectionOutcome outcome);

private:
    void acceptPending();
    void acceptOne();
    void onConnectionFinished(Internal::ForwardedConnection* connection, ForwardedConnectionOutcome outcome);

    QTcpServer* m_server;
    SingleInstance::Handler m_handler;
    SingleInstance::ListenOptions m_options;
    int m_active = 0;
    int m_checkedThisTurn = 0;
    NextTurn m_nextTurn { this, [this] {
        m_checkedThisTurn = 0;
        acceptPending();
    } };
};

} // namespace korvane

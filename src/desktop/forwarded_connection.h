#pragma once

#include "desktop/forwarded_connection_outcome.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

class QTcpSocket;

namespace korvane::Internal {

// One accepted single-instance connection: greets, collects the request up to a cap and
// a deadline, and decodes it when the peer closes its side. Emits finished once.
class ForwardedConnection : public QObject {
    Q_OBJECT
public:
    ForwardedConnection(
        QTcpSocket* socket, qsizetype maxBytes, std::chrono::milliseconds deadline, QObject* parent = nullptr);

    void start();
    // Drops the connection before anything is exchanged.
    void refuse(ForwardedConnectionOutcome outcome);

    const std::optional<QStringList>& commandLine() const { return m_commandLine; }

Q_SIGNALS:
    void finished(korvane::ForwardedConnectionOutcome outcome);

private:
    bool drain();
    void onPeerClosed();
    void finish(ForwardedConnectionOutcome outcome);

    QTcpSocket* m_socket;
    qsizetype m_maxBytes;
    QTimer m_deadline;
    QByteArray m_buffer;
    std::optional<QStringList> m_commandLine;
    bool m_done = false;
};

} // namespace korvane::Internal

#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>

namespace korvane {
class PeerCredentialCheck;
}

namespace korvane::Internal {

// The client side of one forward: connect, wait for the greeting within the deadline,
// check that the listener runs as this user, write the request, close. Emits finished
// once.
class ForwardClient : public QObject {
    Q_OBJECT
public:
    ForwardClient(QByteArray request, quint16 port, std::chrono::milliseconds ackWait,
        std::shared_ptr<const PeerCredentialCheck> listenerCheck, QObject* parent = nullptr);

    void start();
    bool isDone() const { return m_done; }
    bool delivered() const { return m_delivered; }

Q_SIGNALS:
    void finished();

private:
    void onReadyRead();
    void onDisconnected();
    void finish(bool delivered);

    QByteArray m_request;
    quint16 m_port;
    std::shared_ptr<const PeerCredentialCheck> m_listenerCheck;
    QTcpSocket m_socket;
    QTimer m_deadline;
    QByteArray m_received;
    bool m_greeted = false;
    bool m_done = false;
    bool m_delivered = false;
};

} // namespace korvane::Internal

#pragma once

#include <QObject>

namespace korvane {

class DeferredStartGate;

// Whether the machine has a network connection, from the system's network backend.
// Without a backend able to tell, the machine counts as connected and no change is
// ever reported, so nothing waits for a signal that cannot come.
class NetworkReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    explicit NetworkReachabilityMonitor(QObject* parent = nullptr);
    // The backend's plug-ins (and the libraries they pull in) are loaded once the gate
    // opens; until then the machine counts as connected.
    explicit NetworkReachabilityMonitor(DeferredStartGate& gate, QObject* parent = nullptr);

    bool isConnected() const { return m_connected; }

Q_SIGNALS:
    // Every change the backend reports; false when no interface has a connection.
    void connectivityChanged(bool connected);

protected:
    void report(bool connected);

private:
    void followBackend();

    bool m_connected = true;
};

} // namespace korvane

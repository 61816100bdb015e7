#pragma once

#include "features/sync/data/connectivity_monitor.h"

namespace korvane {

class DeferredStartGate;

// The connection changes as the platform's network-information backend reports them;
// without a backend nothing is ever reported.
class QtConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit QtConnectivityMonitor(QObject* parent = nullptr);
    // The backend is loaded once the gate opens: the first screen does without it.
    explicit QtConnectivityMonitor(DeferredStartGate& gate, QObject* parent = nullptr);

private:
    void followBackend();
};

} // namespace korvane

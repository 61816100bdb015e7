#pragma once

#include "features/sync/data/connectivity_monitor.h"

namespace korvane {

// The connection changes as the platform's network-information backend reports them;
// without a backend nothing is ever reported.
class QtConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit QtConnectivityMonitor(QObject* parent = nullptr);
};

} // namespace korvane

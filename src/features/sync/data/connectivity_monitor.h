#pragma once

#include <QObject>

namespace korvane {

// Changes of the machine's network connection. Nothing is reported at start: only a
// change tells whether a connection is there.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // online: some interface has a connection.
    void connectivityChanged(bool online);
};

} // namespace korvane

/*
 * Forwards Qt's reachability changes as connectivityChanged signals, subscribing either at
 * construction or once a start gate opens.
 */
#include "features/sync/data/qt_connectivity_monitor.h"

#include "features/sync/domain/sync_log.h"
#include "platform_adapter/deferred_start_gate.h"

#include <QNetworkInformation>

namespace korvane {

QtConnectivityMonitor::QtConnectivityMonitor(QObject* parent)
    : ConnectivityMonitor(parent)
{
    followBackend();
}

QtConnectivityMonitor::QtConnectivityMonitor(DeferredStartGate& gate, QObject* parent)
    : ConnectivityMonitor(parent)
{
    gate.whenOpen(this, [this] { followBackend(); });
}

void QtConnectivityMonitor::followBackend()
{
    // The second call runs only when the default backend does not load, and accepts any backend
    // able to report reachability.
    if (!QNetworkInformation::loadDefaultBackend()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcLocalSync) << "pas de suivi de la connexion reseau sur cette machine";
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) {
            // Only Disconnected counts as offline: Unknown, Local and Site are passed on as
            // connected, just like Online.
            Q_EMIT connectivityChanged(reachability != QNetworkInformation::Reachability::Disconnected);
        });
}

} // namespace korvane

#include "moc_qt_connectivity_monitor.cpp"

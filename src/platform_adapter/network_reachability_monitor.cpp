/*
 * Keeps a connected flag in step with Qt's network information and signals its changes. Both
 * constructors lead to followBackend(), one directly, the other when the gate opens. It loads a
 * backend, subscribes to it and corrects the assumed starting value through report().
 */
#include "platform_adapter/network_reachability_monitor.h"

#include "platform_adapter/deferred_start_gate.h"

#include <QNetworkInformation>

namespace korvane {

namespace {

bool reachabilityIsConnected(QNetworkInformation::Reachability reachability)
{
    // Unknown, Local and Site reachability all count as connected, so a backend that is unsure
    // does not report a loss.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

NetworkReachabilityMonitor::NetworkReachabilityMonitor(QObject* parent) : QObject(parent)
{
    followBackend();
}

NetworkReachabilityMonitor::NetworkReachabilityMonitor(DeferredStartGate& gate, QObject* parent) : QObject(parent)
{
    gate.whenOpen(this, [this] { followBackend(); });
}

void NetworkReachabilityMonitor::followBackend()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    const bool connected = reachabilityIsConnected(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) { report(reachabilityIsConnected(reachability)); });
    // Loaded late, the backend may already know what the default assumed wrongly.
    if (connected != m_connected)
        report(connected);
}

void NetworkReachabilityMonitor::report(bool connected)
{
    // Set before the signal, so slots that call isConnected() see the new state.
    m_connected = connected;
    Q_EMIT connectivityChanged(connected);
}

} // namespace korvane

#include "moc_network_reachability_monitor.cpp"

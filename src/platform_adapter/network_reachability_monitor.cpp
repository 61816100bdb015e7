#include "platform_adapter/network_reachability_monitor.h"

#include <QNetworkInformation>

namespace korvane {

namespace {

bool reachabilityIsConnected(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

NetworkReachabilityMonitor::NetworkReachabilityMonitor(QObject* parent) : QObject(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    m_connected = reachabilityIsConnected(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) { report(reachabilityIsConnected(reachability)); });
}

void NetworkReachabilityMonitor::report(bool connected)
{
    m_connected = connected;
    Q_EMIT connectivityChanged(connected);
}

} // namespace korvane

#include "moc_network_reachability_monitor.cpp"

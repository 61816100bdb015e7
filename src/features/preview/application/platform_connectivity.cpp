/*
 * Turns Qt's network information into a list of at most one connection type. Reachability is asked
 * before the medium, so a disconnected machine is reported as such whatever its adapter.
 */
#include "features/preview/application/platform_connectivity.h"

#include <QNetworkInformation>

namespace korvane {

QCoro::Task<QList<ConnectionType>> currentConnectionTypes()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information)
        co_return QList<ConnectionType> {};
    // Being offline gives none, not an empty list: pickSizeForConnectivity() answers small for
    // none but medium for an empty list, which stands for not knowing.
    if (information->reachability() == QNetworkInformation::Reachability::Disconnected)
        co_return QList<ConnectionType> { ConnectionType::none };
    switch (information->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        co_return QList<ConnectionType> { ConnectionType::wifi };
    case QNetworkInformation::TransportMedium::Ethernet:
        co_return QList<ConnectionType> { ConnectionType::ethernet };
    case QNetworkInformation::TransportMedium::Cellular:
        co_return QList<ConnectionType> { ConnectionType::mobile };
    case QNetworkInformation::TransportMedium::Bluetooth:
        co_return QList<ConnectionType> { ConnectionType::bluetooth };
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    co_return QList<ConnectionType> {};
}

} // namespace korvane

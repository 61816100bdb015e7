/*
 * Builds the device name from the host name the environment reports: a host called "atlas" gives
 * "Korvane linux (atlas)", parentheses included.
 */
#include "features/auth/data/device_name.h"

#include "platform_adapter/environment.h"

namespace korvane {

QString defaultDeviceName(const Environment& environment)
{
    const std::optional<QString> host = environment.hostName();
    if (!host)
        return QStringLiteral("Korvane appareil");
    const QString base = QStringLiteral("Korvane linux");
    return host->isEmpty() ? base : base + QStringLiteral(" (") + *host + QLatin1Char(')');
}

} // namespace korvane

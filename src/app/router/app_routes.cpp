#include "app/router/app_routes.h"

#include <QUrl>

namespace korvane {

QString AppRoutes::invitationLocation(const QString& token)
{
    return QStringLiteral("/invitations/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

bool AppRoutes::isPublicRoute(const QString& path)
{
    const auto isOrBelow = [&path](QLatin1String root) {
        return path == root || (path.startsWith(root) && path.mid(root.size()).startsWith(QLatin1Char('/')));
    };
    // "/invitations" alone is no invitation: only a path with a token is public.
    return isOrBelow(QLatin1String("/p")) || isOrBelow(QLatin1String("/share"))
        || path.startsWith(QLatin1String("/invitations/"));
}

} // namespace korvane

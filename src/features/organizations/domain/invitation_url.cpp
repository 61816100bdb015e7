#include "features/organizations/domain/invitation_url.h"

#include <QUrl>

namespace korvane {

QString InvitationUrl::forToken(const QString& publicShareBase, const QString& token)
{
    QString base = publicShareBase;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/invitations/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

} // namespace korvane

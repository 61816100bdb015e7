/*
 * Builds invitation links from a token and reads the token back from pasted text. Both directions
 * rely on the "invitations" path segment.
 */
#include "features/organizations/domain/invitation_url.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace korvane {

QString InvitationUrl::forToken(const QString& publicShareBase, const QString& token)
{
    QString base = publicShareBase;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/invitations/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

std::optional<QString> InvitationUrl::tokenFrom(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString token = text;
    if (text.contains(QLatin1Char('/'))) {
        const QUrl url(text);
        const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const qsizetype at = segments.lastIndexOf(QStringLiteral("invitations"));
        // The token must be the last segment: "/invitations/abc" has the marker at 0 and two
        // segments, so 0 + 2 fits, while "/invitations" or "/invitations/abc/x" gives none. A
        // trailing slash does no harm, as empty parts are skipped.
        if (at < 0 || at + 2 != segments.size())
            return std::nullopt;
        token = segments.at(at + 1);
    }
    static const QRegularExpression kTokenCharacters(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    if (token == u"." || token == u".." || !kTokenCharacters.match(token).hasMatch())
        return std::nullopt;
    return token;
}

} // namespace korvane

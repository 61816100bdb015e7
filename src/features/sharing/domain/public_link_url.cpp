/*
 * Decides which address a link is given out with. forLink keeps the service's own address when
 * isShareable accepts it, and otherwise builds one from the base and the token.
 */
#include "features/sharing/domain/public_link_url.h"

#include <QUrl>

namespace korvane {

PublicLinkUrl::PublicLinkUrl(QString publicShareBase, QSet<QString> editorHosts)
    : m_base(std::move(publicShareBase))
{
    // QUrl gives hosts in lower case, so the configured ones must match that form.
    for (const QString& host : editorHosts)
        m_editorHosts.insert(host.trimmed().toLower());
}

bool PublicLinkUrl::isShareable(const QString& url) const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        return false;
    const QString host = parsed.host().toLower();
    static const QSet<QString> local { QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
        QStringLiteral("10.0.2.2") };
    return !local.contains(host) && !m_editorHosts.contains(host);
}

QString PublicLinkUrl::forToken(const QString& token) const
{
    QString base = m_base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Encoding turns a "/" in the token into "%2F", which keeps it one path segment.
    return base + QStringLiteral("/share/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

QString PublicLinkUrl::forLink(const PublicLink& link) const
{
    if (link.url && isShareable(*link.url))
        return *link.url;
    return forToken(link.token);
}

} // namespace korvane

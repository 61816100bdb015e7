/*
 * Decides whether a URL belongs to the API and which path it has below the base. apiRelativePath()
 * compares scheme, host and port, then cuts off the base path; isForApiBase() only asks whether
 * that gave a path, so the two cannot disagree.
 */
#include "services/network/api_base_url.h"

namespace korvane {

namespace {
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return url.port(fallback);
}

QString basePath(const QUrl& base)
{
    // Without its trailing slashes "/v1/" gives the same prefix as "/v1", and a bare "/" gives an
    // empty one, which covers every path.
    QString path = base.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

std::optional<QString> apiRelativePath(const QUrl& url, const QUrl& base)
{
    if (!url.isValid() || !base.isValid() || url.isRelative())
        return std::nullopt;
    if (url.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return std::nullopt;
    if (effectivePort(url) != effectivePort(base))
        return std::nullopt;
    const QString prefix = basePath(base);
    QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (prefix.isEmpty())
        return path;
    if (path == prefix)
        return QStringLiteral("/");
    // The added slash sets the segment boundary: below "/v1", "/v1/files" gives "/files", while
    // "/v10" is refused.
    if (!path.startsWith(prefix + QLatin1Char('/')))
        return std::nullopt;
    return path.mid(prefix.size());
}

bool isForApiBase(const QUrl& url, const QUrl& base)
{
    return apiRelativePath(url, base).has_value();
}

} // namespace korvane

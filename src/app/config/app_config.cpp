/*
 * Turns the raw build-time texts into lists and checks whether they suit a release. The texts are
 * stored as given and parsed again on each call, so no cached result can go stale. The deployment
 * check only returns messages; acting on them is left to the caller.
 */
#include "app/config/app_config.h"

#include <QUrl>

namespace korvane {

namespace {

QStringList splitTrimmed(const QString& list)
{
    QStringList entries;
    for (const QString& entry : list.split(QLatin1Char(','))) {
        const QString trimmed = entry.trimmed();
        // An empty text splits into one empty entry, dropped here, so it gives an empty list; "a,
        // ,b" gives a and b.
        if (!trimmed.isEmpty())
            entries.append(trimmed);
    }
    return entries;
}

} // namespace

AppConfig::AppConfig()
    : AppConfig(compiledValues())
{
}

AppConfig::AppConfig(AppConfigValues values)
    : m_values(std::move(values))
{
}

QStringList AppConfig::docsEditorHosts() const
{
    QStringList hosts = splitTrimmed(m_values.docsEditorHosts);
    for (QString& host : hosts)
        host = host.toLower();
    return hosts;
}

QStringList AppConfig::tlsCertPins() const
{
    return splitTrimmed(m_values.tlsCertPins);
}

bool AppConfig::isLocalHost(const QString& lowerCaseHost)
{
    // Exact comparison, hence the lower-casing by callers; QUrl::host() returns an IPv6 address
    // without its brackets.
    return lowerCaseHost == u"localhost" || lowerCaseHost == u"127.0.0.1" || lowerCaseHost == u"::1"
        || lowerCaseHost == u"10.0.2.2";
}

QStringList AppConfig::deploymentProblems() const
{
    QStringList problems;

    const QString& api = m_values.apiBaseUrl;
    const QUrl apiUrl(api, QUrl::TolerantMode);
    // An address without a scheme, such as "example.com", parses as a path with no host and is
    // reported here alone.
    if (!apiUrl.isValid() || apiUrl.host().isEmpty()) {
        problems.append(QStringLiteral("API_BASE_URL est vide ou invalide (%1).").arg(api));
    } else {
        if (isLocalHost(apiUrl.host().toLower())) {
            problems.append(QStringLiteral("API_BASE_URL pointe sur la machine locale (%1) : le parametre CMake "
                                           "-DAPI_BASE_URL=<url de production> a ete oublie au build.")
                                .arg(api));
        }
        // Anything but HTTPS would carry the session tokens in clear text or not at all.
        if (apiUrl.scheme().toLower() != u"https") {
            problems.append(
                QStringLiteral("API_BASE_URL n'est pas en HTTPS (%1) : les jetons de session circuleraient en clair.")
                    .arg(api));
        }
    }

    const QString& share = m_values.publicShareUrl;
    const QUrl shareUrl(share, QUrl::TolerantMode);
    // An empty share address is an invalid QUrl, so it adds no problem.
    if (shareUrl.isValid() && isLocalHost(shareUrl.host().toLower())) {
        problems.append(QStringLiteral("PUBLIC_SHARE_URL pointe sur la machine locale (%1) : les liens partages "
                                       "seraient inutilisables par leurs destinataires.")
                            .arg(share));
    }
    return problems;
}

} // namespace korvane

/*
 * Turns a session's JSON into a DocsSession, and holds the rule for which editor addresses are
 * acceptable. allowedDocsEditorDomains() builds the set of domains, isAllowedDocsEditorUrl() tests
 * an address against it, and fromJson() applies that test before it reads the other fields.
 */
#include "features/docs/domain/docs_session.h"

#include "core/common/json_reader.h"

#include <QStringList>
#include <algorithm>

namespace korvane {

QString docsAccessLevelWireName(DocsAccessLevel level)
{
    return level == DocsAccessLevel::edit ? QStringLiteral("EDIT") : QStringLiteral("VIEW");
}

DocsEngineType docsEngineTypeFromWire(const QString& value)
{
    if (value.compare(u"ONLYOFFICE", Qt::CaseInsensitive) == 0)
        return DocsEngineType::onlyoffice;
    if (value.compare(u"COLLABORA", Qt::CaseInsensitive) == 0)
        return DocsEngineType::collabora;
    return DocsEngineType::unknown;
}

QSet<QString> allowedDocsEditorDomains(const QString& docsEditorHosts)
{
    // "Docs.Example.org, ,office.example.net" yields three domains: the base one,
    // "docs.example.org" and "office.example.net".
    QSet<QString> domains { QString::fromUtf16(kDocsEditorBaseDomain) };
    for (const QString& entry : docsEditorHosts.split(QLatin1Char(','))) {
        const QString host = entry.trimmed().toLower();
        if (!host.isEmpty())
            domains.insert(host);
    }
    return domains;
}

bool isAllowedDocsEditorUrl(const QUrl& url, const QSet<QString>& allowedDomains)
{
    const QString host = url.host().toLower();
    if (host.isEmpty() || url.scheme().toLower() != u"https")
        return false;
    // Entries must already be lower case, since only the host is folded here. The added dot makes
    // the match stop at a label boundary: "docs.korvane.com" passes, "notkorvane.com" does not.
    return std::any_of(allowedDomains.cbegin(), allowedDomains.cend(), [&host](const QString& domain) {
        return host == domain || host.endsWith(QLatin1Char('.') + domain);
    });
}

namespace {

// A QSet has no fixed order; sorting keeps the error text the same from run to run.
QString sortedDomainList(const QSet<QString>& domains)
{
    QStringList list(domains.cbegin(), domains.cend());
    list.sort();
    return list.join(QStringLiteral(", "));
}

} // namespace

DocsSession DocsSession::fromJson(const QJsonObject& json, const QSet<QString>& allowedDomains)
{
    const QString editorText = json::optString(json, u"editorUrl").value_or(QString());
    const QUrl editorUrl(editorText, QUrl::TolerantMode);
    if (!isAllowedDocsEditorUrl(editorUrl, allowedDomains)) {
        // The address is quoted without its query, fragment and user part: an editor
        // address may carry credentials, and this text reaches logs and the screen.
        const QString shown = editorUrl.isValid()
            ? editorUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            : QString();
        // Both values go into a single arg() call, so a "%2" inside the quoted address is not
        // taken for a placeholder.
        throw json::JsonFormatError(
            QStringLiteral("editorUrl invalide ou domaine non autorise : \"%1\". Domaines acceptes (HTTPS) : %2. "
                           "Completez le parametre de build DOCS_EDITOR_HOSTS avec les domaines de l'editeur.")
                .arg(shown, sortedDomainList(allowedDomains)));
    }
    DocsSession session;
    session.editorUrl = editorUrl;
    // Only the address is mandatory: a missing token becomes empty, a missing lifetime 0 and a
    // missing engine unknown.
    session.accessToken = json::optString(json, u"accessToken").value_or(QString());
    session.accessTokenTtl = json::optTruncatedInt64(json, u"accessTokenTtl").value_or(0);
    session.engine = docsEngineTypeFromWire(json::optString(json, u"engine").value_or(QString()));
    return session;
}

} // namespace korvane

#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

namespace korvane {

enum class DocsAccessLevel { edit, view };
// "EDIT" or "VIEW".
QString docsAccessLevelWireName(DocsAccessLevel level);

enum class DocsEngineType { onlyoffice, collabora, unknown };
// "ONLYOFFICE" or "COLLABORA" in any case; anything else, or nothing, is unknown.
DocsEngineType docsEngineTypeFromWire(const QString& value);

// The service's own domain, which is always an allowed editor domain.
inline constexpr char16_t kDocsEditorBaseDomain[] = u"korvane.com";

// The editor domains a session may point at: the service's own domain and the entries of
// the build's comma-separated host list, trimmed and lower-cased, empty ones dropped.
QSet<QString> allowedDocsEditorDomains(const QString& docsEditorHosts);

// HTTPS only, on an allowed domain or a subdomain of one at any depth. A user part
// ("https://allowed@evil") does not count as the host, a trailing dot is refused, and so
// is a host that merely ends with a domain's letters.
bool isAllowedDocsEditorUrl(const QUrl& url, const QSet<QString>& allowedDomains);

// One editing session of the online editor. The token authorises edits of the document:
// it never reaches a log line or an error text, and is left out of comparisons.
struct DocsSession {
    QUrl editorUrl;
    QString accessToken;
    qint64 accessTokenTtl = 0;
    DocsEngineType engine = DocsEngineType::unknown;

    bool operator==(const DocsSession& other) const
    {
        return editorUrl == other.editorUrl && engine == other.engine && accessTokenTtl == other.accessTokenTtl;
    }

    // Throws json::JsonFormatError when the editor URL is not allowed, before anything
    // can open it.
    static DocsSession fromJson(const QJsonObject& json, const QSet<QString>& allowedDomains);
};

} // namespace korvane

/*
 * Writes and reads the request for an editor window as one line of JSON. Decoding refuses a bad
 * title or address but tolerates bad domains.
 */
#include "features/docs/application/editor_process_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvane {

QByteArray encodeEditorWindowRequest(const EditorWindowRequest& request)
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), request.title);
    object.insert(QStringLiteral("url"), request.url.toString(QUrl::FullyEncoded));
    object.insert(QStringLiteral("domains"), QJsonArray::fromStringList(request.allowedEditorDomains));
    // Compact JSON escapes line feeds inside strings, so a title with a line break still leaves
    // the appended one as the only line end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<EditorWindowRequest> decodeEditorWindowRequest(const QByteArray& line)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (!title.isString() || !url.isString())
        return std::nullopt;
    EditorWindowRequest request;
    request.title = title.toString();
    request.url = QUrl(url.toString(), QUrl::StrictMode);
    // A text such as "docs/1" parses as a valid URL but has no scheme, so it is refused here.
    if (!request.url.isValid() || request.url.isRelative())
        return std::nullopt;
    // A missing or non-array value gives an empty list, and items that are not strings are
    // skipped.
    for (const QJsonValue& domain : object.value(QStringLiteral("domains")).toArray()) {
        if (domain.isString())
            request.allowedEditorDomains.append(domain.toString());
    }
    return request;
}

} // namespace korvane

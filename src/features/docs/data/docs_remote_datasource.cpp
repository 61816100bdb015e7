/*
 * Asks the server for an editing session on a file and turns the JSON reply into a checked
 * DocsSession.
 */
#include "features/docs/data/docs_remote_datasource.h"

#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"

#include <QJsonObject>

namespace korvane {

DocsRemoteDatasource::DocsRemoteDatasource(HttpClient& client, QSet<QString> allowedEditorDomains)
    : m_client(client)
    , m_allowedEditorDomains(std::move(allowedEditorDomains))
{
}

// The strings are taken by value so that they live in the coroutine across the wait. The
// datasource and its client must outlive the task, which uses both.
QCoro::Task<DocsSession> DocsRemoteDatasource::openSession(QString fileId, DocsAccessLevel level)
{
    const QString path = ApiRoutes::docsSession(fileId);
    QueryParams query;
    query.add(QStringLiteral("level"), docsAccessLevelWireName(level));
    RequestBody noBody;
    const HttpResponse answered = co_await m_client.post(path, std::move(noBody), query);
    // A reply that is not an object becomes an empty one, which fromJson() refuses for want of an
    // editor address.
    const QJsonObject body = answered.data.isObject() ? answered.data.toObject() : QJsonObject();
    const QJsonValue data = body.value(u"data");
    // Accepts the session either wrapped in "data" or at the top level.
    co_return DocsSession::fromJson(data.isObject() ? data.toObject() : body, m_allowedEditorDomains);
}

} // namespace korvane

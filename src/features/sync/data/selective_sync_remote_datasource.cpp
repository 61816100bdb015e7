/*
 * Sends the item ids of one drive and device in a single PUT.
 */
#include "features/sync/data/selective_sync_remote_datasource.h"

#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>

namespace korvane {

SelectiveSyncRemoteDatasource::SelectiveSyncRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

// The parameters are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<> SelectiveSyncRemoteDatasource::setSelectiveSync(QString deviceId, QString driveId, QStringList itemIds)
{
    const QString path = ApiRoutes::selectiveSync(driveId);
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    options.setHeader(QByteArrayLiteral("X-Device-Id"), deviceId.toUtf8());
    RequestBody body = RequestBody::json(QJsonArray::fromStringList(itemIds));
    QCoro::Task<HttpResponse> exchange = m_client.put(path, std::move(body), {}, std::move(options));
    // Awaited although the answer is unused: a failed exchange throws here and so reaches the
    // caller.
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

} // namespace korvane

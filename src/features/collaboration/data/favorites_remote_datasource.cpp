#include "features/collaboration/data/favorites_remote_datasource.h"

#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"


namespace korvane {

FavoritesRemoteDatasource::FavoritesRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<ListPage<DriveItem>> FavoritesRemoteDatasource::listStarred()
{
    QueryParams query;
    query.add(QStringLiteral("limit"), QString::number(kListLimit));
    query.add(QStringLiteral("offset"), QStringLiteral("0"));
    const QString path = ApiRoutes::starredItems();
    const QJsonObject body = co_await collaboration_lists::fetchBody(m_client, path, query);
    co_return collaboration_lists::itemPageOf(body, m_clock, "favori", kListLimit);
}

QCoro::Task<> FavoritesRemoteDatasource::star(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::starred(driveId, itemId);
    co_await m_client.put(path);
}

QCoro::Task<> FavoritesRemoteDatasource::unstar(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::starred(driveId, itemId);
    co_await m_client.del(path);
}

} // namespace korvane

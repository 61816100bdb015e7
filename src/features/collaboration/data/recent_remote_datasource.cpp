#include "features/collaboration/data/recent_remote_datasource.h"

#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QUrlQuery>

namespace korvane {

RecentRemoteDatasource::RecentRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<ListPage<DriveItem>> RecentRemoteDatasource::loadRecent(int offset)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
    query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    const QString path = ApiRoutes::recentItems();
    const QJsonObject body = co_await collaboration_lists::fetchBody(m_client, path, query);
    co_return collaboration_lists::itemPageOf(body, m_clock, "recent");
}

} // namespace korvane

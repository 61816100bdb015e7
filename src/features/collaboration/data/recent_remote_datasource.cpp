/*
 * Loads the recently modified items in slices and builds each page with the shared list helpers.
 */
#include "features/collaboration/data/recent_remote_datasource.h"

#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"


namespace korvane {

RecentRemoteDatasource::RecentRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<ListPage<DriveItem>> RecentRemoteDatasource::loadRecent(int offset)
{
    QueryParams query;
    query.add(QStringLiteral("limit"), QString::number(kPageSize));
    // The offset counts items, not pages: with a limit of 20, offset 20 asks for what follows the
    // first 20 items.
    query.add(QStringLiteral("offset"), QString::number(offset));
    const QString path = ApiRoutes::recentItems();
    const QJsonObject body = co_await collaboration_lists::fetchBody(m_client, path, query);
    co_return collaboration_lists::itemPageOf(body, m_clock, "recent", kPageSize);
}

} // namespace korvane

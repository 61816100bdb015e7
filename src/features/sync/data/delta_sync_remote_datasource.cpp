/*
 * Builds the query for a delta or snapshot request, awaits the HTTP client and hands the response
 * data to DeltaPage::fromData. No cursor is remembered between calls: the caller passes the one to
 * use each time.
 */
#include "features/sync/data/delta_sync_remote_datasource.h"

#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"


namespace korvane {

DeltaSyncRemoteDatasource::DeltaSyncRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

// The drive id is taken by value because a coroutine keeps its own copy across the suspension,
// while a reference could outlive the caller's string.
QCoro::Task<DeltaPage> DeltaSyncRemoteDatasource::pullDelta(QString driveId, qint64 cursor)
{
    const QString path = ApiRoutes::delta(driveId);
    QueryParams query;
    query.add(QStringLiteral("cursor"), QString::number(cursor));
    query.add(QStringLiteral("max_items"), QString::number(kDeltaPageSize));
    const HttpResponse response = co_await m_client.get(path, query);
    co_return DeltaPage::fromData(response.data);
}

QCoro::Task<DeltaPage> DeltaSyncRemoteDatasource::getSnapshot(QString driveId, int page, std::optional<qint64> cursor)
{
    const QString path = ApiRoutes::deltaSnapshot(driveId);
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(kSnapshotPageSize));
    // Left out altogether when empty, since a cursor of 0 would be sent as a real value.
    if (cursor)
        query.add(QStringLiteral("cursor"), QString::number(*cursor));
    const HttpResponse response = co_await m_client.get(path, query);
    co_return DeltaPage::fromData(response.data);
}

} // namespace korvane

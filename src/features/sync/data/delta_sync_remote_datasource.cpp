#include "features/sync/data/delta_sync_remote_datasource.h"

#include "services/network/http_client.h"
#include "shared_models/api_routes.h"

#include <QUrlQuery>

namespace korvane {

DeltaSyncRemoteDatasource::DeltaSyncRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<DeltaPage> DeltaSyncRemoteDatasource::pullDelta(QString driveId, qint64 cursor)
{
    const QString path = ApiRoutes::delta(driveId);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cursor"), QString::number(cursor));
    query.addQueryItem(QStringLiteral("max_items"), QString::number(kDeltaPageSize));
    const HttpResponse response = co_await m_client.get(path, query);
    co_return DeltaPage::fromData(response.data);
}

QCoro::Task<DeltaPage> DeltaSyncRemoteDatasource::getSnapshot(QString driveId, int page, std::optional<qint64> cursor)
{
    const QString path = ApiRoutes::deltaSnapshot(driveId);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("size"), QString::number(kSnapshotPageSize));
    if (cursor)
        query.addQueryItem(QStringLiteral("cursor"), QString::number(*cursor));
    const HttpResponse response = co_await m_client.get(path, query);
    co_return DeltaPage::fromData(response.data);
}

} // namespace korvane

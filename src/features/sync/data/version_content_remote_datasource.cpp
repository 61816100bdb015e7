/*
 * Fetches one stored version of an item over HTTP and streams the body into the caller's device.
 */
#include "features/sync/data/version_content_remote_datasource.h"

#include "core/network/http_client.h"
#include "shared_models/api_routes.h"

namespace korvane {

VersionContentRemoteDatasource::VersionContentRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

// The sink is a bare pointer still used across the await, so it must outlive the task.
QCoro::Task<> VersionContentRemoteDatasource::fetchVersionContent(
    QString driveId, QString itemId, qint64 versionNumber, QIODevice* sink)
{
    const QString path = ApiRoutes::versionContent(driveId, itemId, versionNumber);
    RequestOptions options;
    options.responseType = ResponseType::Stream;
    options.responseSink = sink;
    const HttpResponse response = co_await m_client.get(path, {}, std::move(options));
    Q_UNUSED(response);
}

} // namespace korvane

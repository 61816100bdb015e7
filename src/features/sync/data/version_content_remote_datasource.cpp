#include "features/sync/data/version_content_remote_datasource.h"

#include "core/network/http_client.h"
#include "shared_models/api_routes.h"

namespace korvane {

VersionContentRemoteDatasource::VersionContentRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QByteArray> VersionContentRemoteDatasource::fetchVersionContent(
    QString driveId, QString itemId, qint64 versionNumber)
{
    const QString path = ApiRoutes::versionContent(driveId, itemId, versionNumber);
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    const HttpResponse response = co_await m_client.get(path, {}, std::move(options));
    co_return response.body;
}

} // namespace korvane

#include "features/drives/data/drive_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "features/drives/application/drives_log.h"
#include "services/network/http_client.h"
#include "services/network/invalid_response_error.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvane {

namespace {

const QString kMyDrivePath = ApiRoutes::myDrive();
const QString kDrivesPath = ApiRoutes::drives();

bool driveBodyEmpty(const HttpResponse& response)
{
    return response.data.isUndefined() || response.data.isNull();
}

// "data" when it is an object, else the body.
DriveDto driveFromSingleAnswer(const HttpResponse& response)
{
    if (driveBodyEmpty(response))
        throw InvalidResponseError(QStringLiteral("Reponse vide"));
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return DriveDto::fromJson(data.isObject() ? data.toObject() : body);
}

} // namespace

DriveRemoteDatasource::DriveRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<DriveDto> DriveRemoteDatasource::getMyDrive()
{
    const HttpResponse response = co_await m_client.get(kMyDrivePath);
    co_return driveFromSingleAnswer(response);
}

QCoro::Task<DriveDto> DriveRemoteDatasource::getDrive(QString id)
{
    // ApiRoutes encodes the id as one path segment.
    const QString path = ApiRoutes::drive(id);
    const HttpResponse response = co_await m_client.get(path);
    co_return driveFromSingleAnswer(response);
}

QCoro::Task<QList<DriveDto>> DriveRemoteDatasource::listMyDrives()
{
    const HttpResponse response = co_await m_client.get(kDrivesPath);
    // Anything but the envelope with its list is an error: read as no drives, it would
    // tell a user with drives that there are none.
    if (driveBodyEmpty(response))
        throw InvalidResponseError(QStringLiteral("Reponse vide"));
    const QJsonValue data = response.data.toObject().value(u"data");
    if (!data.isArray())
        throw json::JsonFormatError(QStringLiteral("\"data\" is not a list"));
    QList<DriveDto> drives = json::readableEntries(data.toArray(), lcWorkspaceContext, "espace de stockage",
        [](const QJsonObject& entry) { return DriveDto::fromJson(entry); });
    co_return drives;
}

} // namespace korvane

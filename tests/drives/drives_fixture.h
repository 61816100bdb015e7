#pragma once

#include "core/network/http_client.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/data/drive_remote_datasource.h"
#include "features/drives/data/drive_repository_impl.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/fake_service.h"

#include <QJsonObject>
#include <memory>

namespace korvane::test {

// The real HTTP client, data source, repository and holder against the loopback
// fake service, with preferences in memory.
struct DrivesFixture {
    FakeService service;
    InMemoryPreferences preferences;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DriveRemoteDatasource> remote;
    std::unique_ptr<DriveRepositoryImpl> repository;
    std::unique_ptr<ActiveDriveCubit> cubit;

    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<DriveRemoteDatasource>(*client);
        repository = std::make_unique<DriveRepositoryImpl>(*remote, preferences);
        cubit = std::make_unique<ActiveDriveCubit>(*repository);
        return true;
    }

    std::optional<QString> remembered() const
    {
        return preferences.getString(QStringLiteral("korvane.last_drive_id"));
    }
};

inline QJsonObject driveJson(const QString& id, const QString& type)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), QStringLiteral("Drive ") + id },
        { QStringLiteral("type"), type }, { QStringLiteral("ownerUserId"), QStringLiteral("u1") },
        { QStringLiteral("quotaBytes"), 1000 }, { QStringLiteral("usedBytes"), 250 },
        { QStringLiteral("rootItemId"), QStringLiteral("root-") + id } };
}

} // namespace korvane::test

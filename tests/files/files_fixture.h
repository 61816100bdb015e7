/*
 * Wires the client and data source to a scripted local server in one struct, and builds the item
 * JSON that server can answer with. The constructor only picks the transport; start() must succeed
 * before client or remote is used, both being null until then. Members are destroyed in reverse
 * order, so remote goes before the client and clock it was built with, and the service goes last.
 */
#pragma once

#include "core/common/clock.h"
#include "features/files/data/files_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace korvane::test {

// The real HTTP client and data source against the loopback fake service.
struct FilesFixture {
    explicit FilesFixture(FakeService::Transport transport = FakeService::Plain)
        : service(transport)
    {
    }

    FakeService service;
    ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FilesRemoteDatasource> remote;

    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        // The base URL is read after service.start(); its scheme decides whether the client gets
        // the fake service's TLS configuration.
        if (service.baseUrl().scheme() == QLatin1String("https"))
            options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<FilesRemoteDatasource>(*client, clock);
        return true;
    }
};

inline QJsonObject itemJson(const QString& id, const QString& name, const QString& type = QStringLiteral("FILE"))
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("driveId"), QStringLiteral("d1") },
        { QStringLiteral("name"), name }, { QStringLiteral("type"), type },
        { QStringLiteral("parentId"), QStringLiteral("folder") }, { QStringLiteral("sizeBytes"), 10 },
        { QStringLiteral("createdAt"), QStringLiteral("2024-01-01T00:00:00Z") },
        { QStringLiteral("updatedAt"), QStringLiteral("2024-01-02T00:00:00Z") } };
}

} // namespace korvane::test

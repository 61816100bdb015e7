/*
 * Starts a TLS loopback service, adds the preview endpoints to it, then builds an HTTP client on
 * its address and a preview datasource on that client. Tests set the answers through `previews` or
 * `service` and call `remote`.
 */
#pragma once

#include "features/files/data/preview_remote_datasource.h"
#include "services/network/http_client.h"
#include "shared_models/drive_item.h"
#include "support/fake_previews.h"
#include "support/fake_service.h"

#include <QMetaType>
#include <memory>

namespace korvane::test {

// The preview client over the loopback fake service and its preview endpoints.
struct PreviewFixture {
    // Members are destroyed in reverse order, so the datasource goes before the client it refers
    // to, and the service goes last.
    FakeService service { FakeService::Tls };
    FakePreviews previews;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<PreviewRemoteDatasource> remote;

    explicit PreviewFixture(qint64 maxPreviewBytes = PreviewRemoteDatasource::kMaxPreviewBytes)
    {
        if (!service.start())
            qFatal("fake service did not start");
        previews.serve(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<PreviewRemoteDatasource>(*client, maxPreviewBytes);
    }

    static DriveItem file(const QString& id, const QString& name, const QString& mime, qint64 size)
    {
        DriveItem item;
        item.id = id;
        // Request paths written out in the tests rely on this fixed drive id.
        item.driveId = QStringLiteral("d1");
        item.name = name;
        item.mimeType = mime;
        item.size = size;
        return item;
    }
};

} // namespace korvane::test

Q_DECLARE_METATYPE(korvane::ScanStatus)
Q_DECLARE_METATYPE(korvane::DlpStatus)

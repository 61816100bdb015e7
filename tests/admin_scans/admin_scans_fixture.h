/*
 * Wires both admin datasources to one HTTP client that talks to a TLS fake service, so a test can
 * script answers and read back the requests. start() must return true before the pointers are
 * used, since they stay null when the service cannot start.
 */
#pragma once

#include "features/admin/data/admin_antivirus_datasource.h"
#include "features/admin/data/dlp_admin_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_admin_scans.h"
#include "support/fake_service.h"

#include <memory>

namespace korvane::test {

// The antivirus and data-loss-prevention endpoints over the loopback fake.
struct AdminScansFixture {
    FakeService service { FakeService::Tls };
    // Members are destroyed in reverse order: the datasources go before the client, and the
    // service goes last.
    std::unique_ptr<FakeAdminScans> scans;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<AdminAntivirusDatasource> antivirus;
    std::unique_ptr<DlpAdminDatasource> dlp;

    bool start()
    {
        if (!service.start())
            return false;
        scans = std::make_unique<FakeAdminScans>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        antivirus = std::make_unique<AdminAntivirusDatasource>(*client);
        dlp = std::make_unique<DlpAdminDatasource>(*client);
        return true;
    }
};

} // namespace korvane::test

/*
 * Starts a fake TLS service and connects an HTTP client and the webhook datasource to it. start()
 * must have returned true before webhooks, client or remote is used, since they are null until
 * then.
 */
#pragma once

#include "features/admin/data/webhooks_admin_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_webhooks.h"

#include <memory>

namespace korvane::test {

// The webhook endpoints over the loopback fake.
struct WebhooksFixture {
    // The order of the members counts: they are destroyed in reverse, so remote goes before the
    // client it was built on, and the service goes last.
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeWebhooks> webhooks;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<WebhooksAdminDatasource> remote;

    bool start()
    {
        if (!service.start())
            return false;
        webhooks = std::make_unique<FakeWebhooks>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<WebhooksAdminDatasource>(*client);
        return true;
    }
};

inline const QString kWebhooksRoot = QStringLiteral("/api/v1/tenant/webhooks");

} // namespace korvane::test

/*
 * Wires a TLS loopback service, an HTTP client and the two data sources together, with an inbox
 * that answers the service's routes. Tests put data into the inbox, call a data source or a page
 * over it, then look at the inbox or at the recorded requests.
 */
#pragma once

#include "core/common/clock.h"
#include "features/collaboration/data/activity_remote_datasource.h"
#include "features/collaboration/data/notifications_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_notifications.h"
#include "support/fake_service.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>

namespace korvane::test {

// The loopback service with the user's notifications and activity, and the data sources
// over a real HTTP client.
struct CollaborationFixture {
    CollaborationFixture()
        : service(FakeService::Tls)
    {
        // The result is kept in a flag because a check macro here could only leave the
        // constructor, not the test; the caller has to verify it. The client's options are read
        // from the service after the start.
        started = service.start();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        notifications = std::make_unique<NotificationsRemoteDatasource>(*client);
        activity = std::make_unique<ActivityRemoteDatasource>(*client, clock);
        inbox.serve(service);
    }

    // n notifications "n<k>" with k = 1 the oldest, one minute apart.
    void addNotifications(int n, const QString& type = QStringLiteral("GENERIC"))
    {
        for (int k = 1; k <= n; ++k)
            addNotification(QStringLiteral("n%1").arg(k), k, type);
    }
    void addNotification(
        const QString& id, int minute, const QString& type = QStringLiteral("GENERIC"), const QString& itemId = {})
    {
        // Times count from base: n35 of addNotifications lands at 08:35 UTC.
        inbox.addNotification(id, type, QStringLiteral("message ") + id, base.addSecs(60 * minute), itemId);
    }

    FakeService service;
    bool started = false;
    ManualClock clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC) };
    QDateTime base { QDateTime(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC) };
    // Declared before the data sources, which are built on *client: members are destroyed in
    // reverse order, so the client outlives them.
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<NotificationsRemoteDatasource> notifications;
    std::unique_ptr<ActivityRemoteDatasource> activity;
    FakeNotifications inbox;
};

} // namespace korvane::test

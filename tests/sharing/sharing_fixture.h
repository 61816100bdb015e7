/*
 * Replaces real time and the real service for tests of sharing: a debounce fired by hand, a clock
 * that starts at a fixed moment, and a loopback fake behind the production HTTP client. A test
 * calls start() first, which builds the client and then the data source on it; makeShares() hands
 * that source and the permission cache to a cubit. Requests can then be counted by method and
 * route pattern.
 */
#pragma once

#include "core/common/clock.h"
#include "features/files/application/permission_cache_service.h"
#include "features/sharing/application/item_shares_cubit.h"
#include "features/sharing/application/search_debounce_timer.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_shares.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

namespace korvane::test {

// A debounce that fires only when the test says so, and tells how long it was set for.
class ManualDebounce final : public SearchDebounceTimer {
public:
    void start(int ms, std::function<void()> run) override
    {
        m_ms = ms;
        m_run = std::move(run);
    }
    void cancel() override { m_run = {}; }

    bool pending() const { return bool(m_run); }
    int lastDelayMs() const { return m_ms; }
    void fire()
    {
        // Emptying m_run before the call lets the callback start() a new run that stays pending,
        // and makes a second fire() do nothing.
        std::function<void()> run = std::exchange(m_run, {});
        if (run)
            run();
    }

private:
    std::function<void()> m_run;
    int m_ms = 0;
};

inline QJsonObject userShare(const QString& id, const QString& principalId, const QString& name,
    const QString& permission = QStringLiteral("READ"), const QString& type = QStringLiteral("USER"))
{
    return { { "id", id }, { "itemId", "item-1" }, { "principalType", type }, { "principalId", principalId },
        { "name", name }, { "permission", permission } };
}

// The real HTTP client and share data source against the loopback HTTPS fake, with the
// service's shares kept by FakeShares and idempotency keys numbered in order.
struct SharingFixture {
    FakeService service { FakeService::Tls };
    FakeShares shares { service };
    ManualClock clock { QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC) };
    PermissionCacheService permissions { clock };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<ShareRemoteDatasource> remote;
    int keys = 0;

    // Must return true before makeShares() is used, because remote is null until then. The base
    // URL is read after the service has started.
    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        // The lambda captures this, so the fixture must not move once started; the first key is
        // "key-1".
        remote = std::make_unique<ShareRemoteDatasource>(
            *client, [this] { return QStringLiteral("key-%1").arg(++keys); });
        return true;
    }

    std::unique_ptr<ItemSharesCubit> makeShares() { return std::make_unique<ItemSharesCubit>(*remote, permissions); }

    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(service.requestsTo(method, pattern).size());
    }
};

inline const QString kSharesRoute = QStringLiteral("/api/v1/drives/:driveId/items/:itemId/shares");

} // namespace korvane::test

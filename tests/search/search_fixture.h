/*
 * Builds the search stack for a test: a loopback TLS service, an HttpClient pointed at it, a data
 * source that counts its answers and a cubit on top. A search goes from the cubit through the data
 * source and the client to the service, and the answer comes back the same way, raising the
 * counter as it passes. The service has to start first, since its base URL goes into the client's
 * options.
 */
#pragma once

#include "core/common/clock.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/search/application/search_cubit.h"
#include "features/search/data/search_remote_datasource.h"
#include "services/network/http_client.h"
#include "sharing/sharing_fixture.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace korvane::test {

inline QJsonObject searchItem(const QString& id, const QString& type = QStringLiteral("FILE"),
    const QString& mime = QStringLiteral("text/plain"))
{
    QJsonObject item { { "id", id }, { "driveId", "d1" }, { "name", id }, { "type", type },
        { "updatedAt", "2026-05-02T09:30:00Z" } };
    // An empty mime leaves the key out altogether, which is how the tests build folders.
    if (!mime.isEmpty())
        item.insert("mimeType", mime);
    return item;
}

// Counts the answers that came back, so a test knows when a stale one has been handled.
class CountingSearchRemote final : public SearchRemoteDatasource {
public:
    using SearchRemoteDatasource::SearchRemoteDatasource;
    int answered = 0;

    QCoro::Task<QList<SearchHit>> driveSearch(QString driveId, QString query) override
    {
        QList<SearchHit> hits = co_await SearchRemoteDatasource::driveSearch(driveId, query);
        // Raised just before the hits are handed back to the caller; a search that throws leaves
        // it unchanged.
        ++answered;
        co_return hits;
    }
    QCoro::Task<QList<SearchHit>> globalSearch(QString query, SearchFilters filters = {}) override
    {
        QList<SearchHit> hits = co_await SearchRemoteDatasource::globalSearch(query, filters);
        ++answered;
        co_return hits;
    }
};

// The search data source over the real HTTP client and the loopback fake, and a cubit
// whose debounce the test fires by hand.
struct SearchFixture {
    SearchFixture()
    {
        started = service.start();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<CountingSearchRemote>(*client, clock);
        auto timer = std::make_unique<ManualDebounce>();
        // Ownership moves into the cubit's constructor below; this borrowed pointer stays so that
        // the test can fire the timer.
        debounce = timer.get();
        cubit = std::make_unique<SearchCubit>(*remote, deletions, std::move(timer));
    }

    // Answers every search with one hit named after the query.
    void answerWithQuery()
    {
        const FakeService::Handler answer = [](const RecordedRequest& r) {
            return FakeResponse::data(QJsonArray { searchItem(r.queryItem("q")) });
        };
        service.on("GET", "/api/v1/search", answer);
        service.on("GET", "/api/v1/drives/:d/search", answer);
    }

    // Members are destroyed in reverse order: the cubit first, then the data source and the
    // client, the service last.
    FakeService service { FakeService::Tls };
    bool started = false;
    ManualClock clock { QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC) };
    DeletionBroadcaster deletions;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<CountingSearchRemote> remote;
    ManualDebounce* debounce = nullptr;
    std::unique_ptr<SearchCubit> cubit;
};

} // namespace korvane::test

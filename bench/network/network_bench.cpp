// The HTTP client (full interceptor chain, bearer token attached) against a bare
// QNetworkAccessManager GET to the same loopback service, in the same run; prints the
// time ratio and how much resident memory grew over the client's requests.
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/dio_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace korvane;

namespace {

struct Totals {
    double seconds = 0;
    qint64 requests = 0;
};
Totals bareTotals;
Totals clientTotals;
qint64 rssGrowthKib = 0;

qint64 residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

test::FakeService& service()
{
    static test::FakeService* instance = [] {
        auto* s = new test::FakeService;
        s->start();
        s->on("GET", "/api/v1/ping",
              test::FakeResponse::data(QJsonObject { { "id", "item-1" }, { "name", "Document.docx" } }));
        return s;
    }();
    return *instance;
}

QByteArray bareGet(QNetworkAccessManager& manager, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
    reply->deleteLater();
    return body;
}

// Drives one client request in its own event loop, as bareGet does (no watchdog timer).
QCoro::Task<> clientGetTask(HttpClient* client, QEventLoop* loop, bool* done)
{
    const QString path = QStringLiteral("/api/v1/ping");
    HttpResponse response = co_await client->get(path);
    benchmark::DoNotOptimize(response.data);
    *done = true;
    loop->quit();
}

void clientGet(HttpClient& client)
{
    QEventLoop loop;
    bool done = false;
    QCoro::Task<> task = clientGetTask(&client, &loop, &done);
    if (!done)
        loop.exec();
}

std::shared_ptr<HttpClient> makeClient()
{
    auto storage = std::make_shared<SecureTokenStorage>(std::make_shared<InMemorySecureStore>());
    test::runTask(storage->save(QStringLiteral("bench-token"), QDateTime::currentDateTimeUtc().addDays(1),
                                QStringLiteral("rt")));
    DioClientOptions options;
    options.baseUrl = service().baseUrl();
    options.pins = TlsPinningConfig();
    return DioClient::create(storage, options);
}

// Each iteration sends one bare request and one through the client, alternately, so
// that both see the same load on the machine.
void BM_ClientAgainstBareManager(benchmark::State& state)
{
    QNetworkAccessManager manager;
    const QUrl url = service().url(QStringLiteral("/api/v1/ping"));
    std::shared_ptr<HttpClient> client = makeClient();
    // Replies are released with deleteLater, and the fake service keeps a log of requests:
    // both are emptied after each request so memory shows only what the client keeps.
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        service().clearLog();
    };
    for (int i = 0; i < 300; ++i) { // warm up connections and the allocator
        bareGet(manager, url);
        clientGet(*client);
        settle();
    }
    const qint64 rssBefore = residentKib();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bareGet(manager, url);
        settle();
        bareTotals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++bareTotals.requests;

        start = std::chrono::steady_clock::now();
        clientGet(*client);
        settle();
        clientTotals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++clientTotals.requests;
    }
    rssGrowthKib = residentKib() - rssBefore;
    state.counters["rss_growth_kib"] = double(rssGrowthKib);
    state.counters["time_ratio"] = clientTotals.seconds / bareTotals.seconds;
}

} // namespace

BENCHMARK(BM_ClientAgainstBareManager)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = bareTotals.seconds / double(std::max<qint64>(1, bareTotals.requests));
    const double client = clientTotals.seconds / double(std::max<qint64>(1, clientTotals.requests));
    std::printf("per request: bare %.1f us, client %.1f us, time_ratio %.2f, rss growth over the run %lld KiB\n",
                bare * 1e6, client * 1e6, client / bare, static_cast<long long>(rssGrowthKib));
    return 0;
}

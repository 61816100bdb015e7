// The download manager fetching a 1 GiB file from the loopback HTTPS fake service
// (served from a thread of its own, streamed from disk) against curl fetching the same
// URL into a file, alternately in the same run. The manager's run includes everything
// a download does: the queue rows, the partial file, the SHA-256 check against the
// item's content hash and the move into the cache. Prints the throughput ratio and
// how much the resident memory grew during the manager's downloads.
#include "core/common/clock.h"
#include "core/network/http_client.h"
#include "data_engine/app_database.h"
#include "features/download/application/backoff_delay.h"
#include "features/download/application/download_manager.h"
#include "features/transfer_policy/domain/token_bucket.h"
#include "support/fake_content.h"
#include "support/fake_service.h"
#include "support/memory_probe.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <openssl/evp.h>

using namespace korvane;

namespace {

constexpr qint64 kFileSize = qint64(1) << 30;
const QByteArray kEtag = "\"bench-v1\"";

struct Totals {
    double curlSeconds = 0;
    double managerSeconds = 0;
    int curlRuns = 0;
    int managerRuns = 0;
    qint64 rssGrowthKib = 0;
};
Totals totals;
QString curlProgram;

// A file of pseudo-random blocks; gives its SHA-256 in hexadecimal.
QString writeContent(const QString& path)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    bench::writeContent(path, kFileSize, [context](const QByteArray& block) {
        EVP_DigestUpdate(context, block.constData(), size_t(block.size()));
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

// The fake service on a thread of its own, as a real server would be.
class ServiceThread : public QThread {
public:
    explicit ServiceThread(QString contentPath)
        : m_contentPath(std::move(contentPath))
    {
    }
    quint16 port() const { return m_port.load(); }

protected:
    void run() override
    {
        test::FakeService service(test::FakeService::Tls);
        if (!service.start())
            qFatal("the fake service could not start");
        const QString path = m_contentPath;
        service.on(
            "GET", QStringLiteral("/api/v1/drives/:d/items/:i/content"), [path](const test::RecordedRequest& request) {
                return test::fileContentAnswer(request, path, kFileSize, kEtag);
            });
        m_port.store(service.port());
        exec();
    }

private:
    QString m_contentPath;
    std::atomic<quint16> m_port { 0 };
};

struct Bench {
    QTemporaryDir dir;
    QString contentPath;
    QString certificatePath;
    QString hash;
    std::unique_ptr<ServiceThread> server;
    QUrl baseUrl;
};

std::unique_ptr<Bench> benchInstance;

Bench& bench()
{
    if (!benchInstance) {
        auto b = std::make_unique<Bench>();
        b->contentPath = b->dir.filePath(QStringLiteral("content.bin"));
        b->hash = writeContent(b->contentPath);
        b->certificatePath = b->dir.filePath(QStringLiteral("service.pem"));
        QFile pem(b->certificatePath);
        pem.open(QIODevice::WriteOnly);
        pem.write(test::FakeService::certificate().toPem());
        pem.close();
        b->server = std::make_unique<ServiceThread>(b->contentPath);
        b->server->start();
        while (b->server->port() == 0)
            QThread::msleep(5);
        b->baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(b->server->port()));
        benchInstance = std::move(b);
    }
    return *benchInstance;
}

// Stops the service and removes the 1 GiB file with its folder.
void tearDownBench()
{
    if (!benchInstance)
        return;
    benchInstance->server->quit();
    benchInstance->server->wait();
    benchInstance.reset();
}

double curlOnce(const QString& target)
{
    const QString url = bench().baseUrl.toString() + QStringLiteral("/api/v1/drives/d1/items/curl/content");
    const auto start = std::chrono::steady_clock::now();
    const int code = QProcess::execute(curlProgram,
        { QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("--cacert"), bench().certificatePath,
            QStringLiteral("-o"), target, url });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0 || QFile(target).size() != kFileSize)
        qFatal("curl failed (%d)", code);
    QFile::remove(target);
    return seconds;
}

void BM_DownloadManagerAgainstCurl(benchmark::State& state)
{
    Bench& b = bench();
    ManualClock clock;
    TimerBackoffDelay backoff;
    TokenBucket bucket;
    HttpClientOptions options;
    options.baseUrl = b.baseUrl;
    options.sslConfiguration = test::FakeService::clientSslConfiguration();
    HttpClient client(options);
    AppDatabase database(b.dir.filePath(QStringLiteral("korvane_files.sqlite")));
    const QString cache = b.dir.filePath(QStringLiteral("download_cache"));
    DownloadManager manager(
        database, client, bucket, clock, [cache] { return cache; }, backoff);

    int run = 0;
    for (auto _ : state) {
        const double curlSeconds = curlOnce(b.dir.filePath(QStringLiteral("curl.bin")));
        totals.curlSeconds += curlSeconds;
        ++totals.curlRuns;

        const QString itemId = QStringLiteral("item-%1").arg(++run);
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = itemId,
            .driveId = QStringLiteral("d1"),
            .name = QStringLiteral("big.bin"),
            .kind = QStringLiteral("file"),
            .createdAt = clock.nowUtc(),
            .updatedAt = clock.nowUtc() });
        item.contentHash = b.hash;
        test::runTask(database.upsertItem(std::move(item)));
        const qint64 rssBefore = bench::statusKib("VmRSS:");
        bench::resetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        const QString taskId = test::runTask(manager.enqueue(DownloadRequest { .driveId = QStringLiteral("d1"),
            .itemId = itemId,
            .fileName = QStringLiteral("big.bin"),
            .totalBytes = kFileSize }));
        test::runTask(manager.drain(), 600'000);
        const double managerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totals.rssGrowthKib = std::max(totals.rssGrowthKib, bench::statusKib("VmHWM:") - rssBefore);
        const std::optional<QString> cached = test::runTask(manager.cachedPath(itemId, b.hash));
        if (!cached || QFile(*cached).size() != kFileSize)
            qFatal("the manager's download failed (task %s)", qPrintable(taskId));
        QFile::remove(*cached);
        totals.managerSeconds += managerSeconds;
        ++totals.managerRuns;
        state.SetIterationTime(managerSeconds);
    }
    const double curlRate = totals.curlRuns * (kFileSize / 1048576.0) / totals.curlSeconds;
    const double managerRate = totals.managerRuns * (kFileSize / 1048576.0) / totals.managerSeconds;
    state.counters["curl_MiB_s"] = curlRate;
    state.counters["manager_MiB_s"] = managerRate;
    state.counters["throughput_ratio"] = managerRate / curlRate;
    state.counters["rss_growth_MiB"] = double(totals.rssGrowthKib) / 1024.0;
}

} // namespace

BENCHMARK(BM_DownloadManagerAgainstCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curlProgram = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curlProgram.isEmpty()) {
        std::printf("curl is not installed: nothing to compare with\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDownBench();
    const double curlRate = totals.curlRuns * (kFileSize / 1048576.0) / std::max(1e-9, totals.curlSeconds);
    const double managerRate = totals.managerRuns * (kFileSize / 1048576.0) / std::max(1e-9, totals.managerSeconds);
    std::printf("1 GiB over loopback HTTPS: curl %.0f MiB/s, manager %.0f MiB/s, throughput_ratio %.2f, "
                "peak rss growth during a download %.1f MiB\n",
        curlRate, managerRate, managerRate / curlRate, double(totals.rssGrowthKib) / 1024.0);
    return 0;
}

// Uploading a 2 GiB file as content-defined blocks to the loopback HTTPS fake service
// (on a thread of its own, keeping only the sizes and hashes of what it receives), then
// uploading the unchanged file again. Prints how much the resident memory grew at its
// peak during the first upload, and how many blocks each upload sent: the second must
// send none.
#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/data/block_upload_strategy.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_upload_server.h"
#include "support/memory_probe.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>

using namespace korvane;

namespace {

constexpr qint64 kFileSize = qint64(2) << 30;
constexpr qint64 kGoalKib = 64 * 1024;

// The fake service on a thread of its own, as a real server would be; counts the
// blocks it is sent.
class UploadServiceThread : public QThread {
public:
    quint16 port() const { return m_port.load(); }
    int blockPuts() const { return m_blockPuts.load(); }

protected:
    void run() override
    {
        test::FakeService service(test::FakeService::Tls);
        service.setBodiesLogged(false);
        test::FakeUploadServer uploads(service, false);
        QObject::connect(
            &service, &test::FakeService::requestReceived, &service, [this](const test::RecordedRequest& request) {
                if (request.path.startsWith(QStringLiteral("/api/v1/blocks/"))
                    && request.path != QStringLiteral("/api/v1/blocks/check")
                    && request.path != QStringLiteral("/api/v1/blocks/finalize"))
                    m_blockPuts.fetch_add(1);
            });
        if (!service.start())
            qFatal("the fake service could not start");
        m_port.store(service.port());
        exec();
    }

private:
    std::atomic<quint16> m_port { 0 };
    std::atomic<int> m_blockPuts { 0 };
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    bench::writeContent(path, kFileSize);

    UploadServiceThread server;
    server.start();
    while (server.port() == 0)
        QThread::msleep(5);
    HttpClientOptions options;
    options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    options.sslConfiguration = test::FakeService::clientSslConfiguration();
    HttpClient client(options);
    BlockUploadDatasource datasource(client);
    BlockUploadStrategy strategy(datasource);
    const auto upload = [&] {
        return test::runTask(strategy.upload(QStringLiteral("d1"), path, QStringLiteral("application/octet-stream"),
                                 QStringLiteral("big.bin"), {}, QStringLiteral("p1")),
            1'800'000);
    };

    const qint64 rssBefore = bench::statusKib("VmRSS:");
    bench::resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    const QString first = upload();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const qint64 growthKib = bench::statusKib("VmHWM:") - rssBefore;
    const int firstPuts = server.blockPuts();

    const QString second = upload();
    const int secondPuts = server.blockPuts() - firstPuts;
    server.quit();
    server.wait();

    std::printf("2 GiB upload in blocks: %.1f s (%.0f MiB/s), peak rss growth %.1f MiB (goal under %lld MiB), "
                "blocks sent %d; unchanged second upload: blocks sent %d\n",
        seconds, double(kFileSize) / 1048576.0 / seconds, double(growthKib) / 1024.0, kGoalKib / 1024, firstPuts,
        secondPuts);
    if (first.isEmpty() || second.isEmpty())
        return 1;
    return growthKib < kGoalKib && secondPuts == 0 ? 0 : 2;
}

#pragma once

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/download_progress.h"
#include "data_engine/download_task_store.h"
#include "features/download/application/backoff_delay.h"
#include "features/download/application/download_manager.h"
#include "features/transfer_policy/domain/token_bucket.h"
#include "services/network/http_client.h"
#include "support/fake_content.h"
#include "support/fake_service.h"

#include <QList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <vector>

namespace korvane::test {

// Waits of the retry back-off, recorded against a manual clock instead of spent.
class RecordingBackoff final : public BackoffDelay {
public:
    explicit RecordingBackoff(ManualClock& clock)
        : m_clock(clock)
    {
    }
    QCoro::Task<> wait(std::chrono::milliseconds delay) override
    {
        waits.push_back(delay.count());
        m_clock.advanceMsecs(delay.count());
        co_return;
    }
    QList<qint64> waits;

private:
    ManualClock& m_clock;
};

// The download manager on a real database file and cache folder, fetching over HTTPS
// from the loopback fake service. The content route answers ranges like the service.
struct DownloadFixture {
    static inline const QString kContentRoute = QStringLiteral("/api/v1/drives/:d/items/:i/content");

    QTemporaryDir dir;
    FakeService service { FakeService::Tls };
    ManualClock clock;
    RecordingBackoff backoff { clock };
    TokenBucket bucket;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<DownloadTaskStore> tasks;
    std::unique_ptr<DownloadManager> manager;
    std::vector<DownloadProgress> events;
    // The client's floor on the rate of content, set before start().
    TransferRateFloor contentRateFloor = HttpClientOptions {}.contentRateFloor;
    std::chrono::milliseconds receiveTimeout = HttpClientOptions {}.receiveTimeout;
    // The name the client asks the fake service under, set before start() (empty: its address).
    QString serviceHostName;

    // The client asks baseUrl when given, else the fake service.
    bool start(const QUrl& baseUrl = {});
    QString cacheFolder() const { return dir.filePath(QStringLiteral("download_cache")); }
    // Serves `content` with the entity tag for every item.
    void serve(const QByteArray& content, const QByteArray& etag);
    // A drive_items row for the item, with the content hash when one is given.
    void addItem(const QString& itemId, const QString& name, std::optional<QString> contentHash);
    // Queues the item and waits until the queue has run dry.
    QString download(const QString& itemId, const QString& fileName, qint64 size = 0);
    DownloadTaskRow task(const QString& taskId);
    std::optional<DownloadSessionRow> session(const QString& itemId);
    QList<RecordedRequest> contentRequests() const { return service.requestsTo("GET", kContentRoute); }
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
// Deterministic bytes, different for each seed.
QByteArray patternBytes(qint64 size, char seed);

} // namespace korvane::test

/*
 * Puts the download manager together on a real database and cache folder and drives a download to
 * its end, so that tests can read the results as plain values. start() builds the client,
 * database, task store and manager in that order and must succeed before items are added,
 * downloaded or read back. download() queues an item, lets the queue run out and waits on the
 * events that the connection made in start() records.
 */
#include "download_fixture.h"

#include "support/run_task.h"

#include <QFile>

namespace korvane::test {

bool DownloadFixture::start(const QUrl& baseUrl)
{
    if (!dir.isValid() || !service.start())
        return false;
    HttpClientOptions options;
    options.baseUrl = baseUrl.isEmpty() ? service.baseUrl() : baseUrl;
    // Only the host changes; the port of the running service stays.
    if (baseUrl.isEmpty() && !serviceHostName.isEmpty())
        options.baseUrl.setHost(serviceHostName);
    options.sslConfiguration = FakeService::clientSslConfiguration();
    options.contentRateFloor = contentRateFloor;
    options.receiveTimeout = receiveTimeout;
    client = std::make_unique<HttpClient>(options);
    database = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("korvane_files.sqlite")));
    tasks = std::make_unique<DownloadTaskStore>(*database, clock);
    const QString folder = cacheFolder();
    manager = std::make_unique<DownloadManager>(
        *database, *client, bucket, clock, [folder] { return folder; }, backoff);
    // There is no context object, so the lambda runs directly in the thread that emits the signal.
    QObject::connect(manager.get(), &DownloadManager::progress,
        [this](const DownloadProgress& progress) { events.push_back(progress); });
    return true;
}

void DownloadFixture::serve(const QByteArray& content, const QByteArray& etag)
{
    service.on("GET", kContentRoute,
        [content, etag](const RecordedRequest& request) { return contentAnswer(request, content, etag); });
}

void DownloadFixture::addItem(const QString& itemId, const QString& name, std::optional<QString> contentHash)
{
    DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = itemId,
        .driveId = QStringLiteral("d1"),
        .name = name,
        .kind = QStringLiteral("file"),
        .createdAt = clock.nowUtc(),
        .updatedAt = clock.nowUtc() });
    item.contentHash = std::move(contentHash);
    runTask(database->upsertItem(std::move(item)));
}

QString DownloadFixture::download(const QString& itemId, const QString& fileName, qint64 size)
{
    const QString taskId = runTask(manager->enqueue(DownloadRequest {
        .driveId = QStringLiteral("d1"), .itemId = itemId, .fileName = fileName, .totalBytes = size }));
    runTask(manager->drain());
    // The last state report is read back in the background.
    waitUntil([&] {
        // Success and failure both end the wait; callers tell them apart by the task row.
        return !events.empty() && events.back().itemId == itemId && events.back().state != DownloadState::Running
            && events.back().state != DownloadState::Queued;
    });
    return taskId;
}

DownloadTaskRow DownloadFixture::task(const QString& taskId)
{
    std::optional<DownloadTaskRow> row = runTask(tasks->taskById(taskId));
    // A missing row comes back as a default one, which then fails the caller's comparison of the
    // state.
    return row.value_or(DownloadTaskRow {});
}

std::optional<DownloadSessionRow> DownloadFixture::session(const QString& itemId)
{
    return runTask(tasks->sessionFor(itemId));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray patternBytes(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i >> 8 term shifts each block of 256 by one, so neighbouring blocks differ: with seed 1,
    // byte 0 is 7 and byte 256 is 8.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

} // namespace korvane::test

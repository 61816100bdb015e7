/*
 * Builds the upload stack for a test, from the HTTP client to the queue, over a fake service and a
 * temporary folder. start() comes first and makes everything but the queue, so a test can still
 * change the service's answers or put rows in the table; startQueue() then sets the queue going.
 * The objects refer to one another and are declared in order of need, so they are destroyed in
 * reverse, the queue first. restart() replaces the database objects, while the service keeps the
 * files it has received.
 */
#pragma once

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/upload_task_store.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/data/block_upload_strategy.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "features/upload/data/upload_repository_impl.h"
#include "services/capabilities/capabilities_service.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_upload_server.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace korvane::test {

// Wraps a ready set of names as a task. It is a free function with a parameter by value, so the
// names live in the coroutine itself and not in the captures of a lambda.
inline QCoro::Task<QSet<QString>> readyChildNames(QSet<QString> names)
{
    co_return names;
}

// The real transports, store and queue over a database file in a temporary folder,
// against the loopback fake service with its upload endpoints.
struct UploadFixture {
    QTemporaryDir dir;
    FakeService service;
    std::unique_ptr<FakeUploadServer> uploads;
    // Starts at a fixed instant and moves only when a test advances it.
    ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<UploadRemoteDatasource> remote;
    std::unique_ptr<BlockUploadDatasource> blockRemote;
    std::unique_ptr<BlockUploadStrategy> blocks;
    // Counts how often the block transport asked for a parent's listing.
    int childListings = 0;
    std::unique_ptr<UploadRepositoryImpl> repository;
    std::unique_ptr<CapabilitiesService> capabilities;
    std::unique_ptr<FileLimitsService> limits;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<UploadTaskStore> store;
    std::unique_ptr<UploadQueueCubit> queue;

    // Returns false if the folder or the service cannot be had; the pointers are then still null
    // and must not be used.
    bool start()
    {
        if (!dir.isValid() || !service.start())
            return false;
        uploads = std::make_unique<FakeUploadServer>(service);
        uploads->serveChildListings(service);
        // By default the service announces nothing and caps nothing.
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        HttpClientOptions options;
        // Read after service.start(), once the service is running.
        options.baseUrl = service.baseUrl();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<UploadRemoteDatasource>(*client);
        blockRemote = std::make_unique<BlockUploadDatasource>(*client);
        // The parent's listing is what the service holds there, as the application's
        // listing of children would give it.
        blocks = std::make_unique<BlockUploadStrategy>(*blockRemote, [this](QString driveId, QString parentId) {
            ++childListings;
            QSet<QString> names;
            // Reads the fake's files at the time of the call, so uploads that finished earlier in
            // the test are in the listing.
            for (const FakeUploadServer::File& file : uploads->files()) {
                if (file.driveId == driveId && file.parentId == parentId)
                    names.insert(file.name);
            }
            return readyChildNames(std::move(names));
        });
        repository = std::make_unique<UploadRepositoryImpl>(*remote, *blocks);
        capabilities = std::make_unique<CapabilitiesService>(*client, clock);
        limits = std::make_unique<FileLimitsService>(*client, clock);
        openDatabase();
        return true;
    }

    void openDatabase()
    {
        // The path is the same on each call, so a second opening finds the rows of the first.
        database = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("korvane.sqlite")));
        store = std::make_unique<UploadTaskStore>(*database);
    }

    // The queue as the application builds it at start (it recovers and runs at once).
    UploadQueueCubit& startQueue()
    {
        // Assigning over a live queue would build the new one before the old one is destroyed,
        // with two on the same store for a moment. restart() avoids this by dropping the old one
        // first.
        queue = std::make_unique<UploadQueueCubit>(*repository, *store, *capabilities, *limits, clock);
        return *queue;
    }

    // A restart: the queue and the database are dropped and opened again.
    void restart()
    {
        // Users go before what they use: the queue, then its store, then the database. The queue
        // stays null afterwards until startQueue() is called.
        queue.reset();
        store.reset();
        database.reset();
        openDatabase();
    }

    // Replaces the empty answer set by start(), so it has to be called after it. The value is
    // passed on as it is, which lets a test announce text, a negative number or one out of range.
    void announceSimplePathMax(const QJsonValue& value)
    {
        service.on("GET", QStringLiteral("/api/v1/capabilities"),
            FakeResponse::data(QJsonObject {
                { QStringLiteral("upload"), QJsonObject { { QStringLiteral("simplePathMaxBytes"), value } } } }));
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        // Makes the folders in between, so a name such as autre/b.txt works. A file already there
        // is overwritten.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

inline QByteArray randomBytes(qint64 size, quint32 seed)
{
    // Left unset because the two loops below write every byte. The same size and seed give the
    // same content again.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    qint64 i = 0;
    for (; i + 4 <= size; i += 4) {
        const quint32 word = generator.generate();
        memcpy(bytes.data() + i, &word, 4);
    }
    // The last one to three bytes take one generated word each: for a size of 7, one word fills
    // bytes 0 to 3 and three more give bytes 4, 5 and 6.
    for (; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

} // namespace korvane::test

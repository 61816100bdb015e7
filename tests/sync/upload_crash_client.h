/*
 * Joins a local sync engine to a persistent upload queue over one database in a given home, so
 * that one process can be killed and another built on what it left there. New files go from the
 * engine through the sink into the queue, and the queue's completed and gaveUp signals carry each
 * outcome back to the engine. Every object borrows the ones built before it, so construction and
 * teardown order both matter. A caller builds the client, connects its own observers, calls
 * start(), then follows the queue's signals or polls settled().
 */
#pragma once

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/mirror_upload_queue.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/data/block_upload_strategy.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "features/upload/data/upload_repository_impl.h"
#include "platform_adapter/path_rules.h"
#include "services/capabilities/capabilities_service.h"
#include "services/network/http_client.h"
#include "sync/folder_platform_fakes.h"
#include "sync/mirror_fixture.h"

#include <QDir>
#include <QUrl>
#include <memory>

namespace korvane::test {

// The mirror's side of the application's upload queue, as the application wires it.
class QueueMirrorSink final : public MirrorUploadQueue {
public:
    // Borrows the queue, which must outlive the sink; the client below declares the queue first
    // for that reason.
    explicit QueueMirrorSink(UploadQueueCubit& queue)
        : m_queue(queue)
    {
    }
    QCoro::Task<> enqueue(
        QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict) override
    {
        // Both strings become engaged optionals whatever they contain, so the queue receives a
        // value, never nullopt, for the name and the conflict choice.
        std::optional<QString> conflictChoice(std::move(onConflict));
        std::optional<QString> name(std::move(overrideName));
        co_await m_queue.enqueueReplacingFailed(
            std::move(driveId), std::move(localPath), std::move(parentId), std::move(conflictChoice), std::move(name));
    }
    QCoro::Task<QStringList> pendingLocalPaths(QString driveId) override
    {
        // The task stays in a named local of this coroutine until the read has finished, and its
        // result is then returned by value.
        QCoro::Task<QStringList> reading = m_queue.pendingLocalPaths(std::move(driveId));
        const QStringList paths = co_await std::move(reading);
        co_return paths;
    }

private:
    UploadQueueCubit& m_queue;
};

// One process's mirror with the real, persistent upload queue, in a home of its own
// (database, mapping files, sync folder), against the drive "d1" at the given address.
// Building it is a start of the application: the queue resumes its stored tasks at once.
struct UploadingMirrorClient : FolderPlatformFakes {
    UploadingMirrorClient(const QString& home, const QUrl& service)
        : FolderPlatformFakes(home)
    {
        // Set before the mapping directory is read from the same paths object further down.
        paths.setUserProfileDir(QDir(home).filePath(QStringLiteral("home")));
        HttpClientOptions options;
        options.baseUrl = service;
        http = std::make_unique<HttpClient>(options);
        database = std::make_unique<AppDatabase>(QDir(home).filePath(QStringLiteral("korvane.db")));
        remote = std::make_unique<FilesRemoteDatasource>(*http, clock);
        // The repository takes the database as a pointer, the cache below as a reference; neither
        // owns it, and the journal and the task store use this same database too.
        files = std::make_unique<FilesRepositoryImpl>(*remote, clock, database.get());
        cache = std::make_unique<LocalDriveRepositoryImpl>(*database, *files, clock);
        journal = std::make_unique<LocalMirrorJournalStore>(*database, clock, PathRules::native());
        folders = makeAccountFolders();
        uploadRemote = std::make_unique<UploadRemoteDatasource>(*http);
        blockRemote = std::make_unique<BlockUploadDatasource>(*http);
        blocks = std::make_unique<BlockUploadStrategy>(*blockRemote);
        repository = std::make_unique<UploadRepositoryImpl>(*uploadRemote, *blocks);
        capabilities = std::make_unique<CapabilitiesService>(*http, clock);
        limits = std::make_unique<FileLimitsService>(*http, clock);
        store = std::make_unique<UploadTaskStore>(*database);
        queue = std::make_unique<UploadQueueCubit>(*repository, *store, *capabilities, *limits, clock);
        sink = std::make_unique<QueueMirrorSink>(*queue);
        const QString mappingDir = paths.applicationSupportDir();
        // The directory is captured by value because the engine keeps this factory and may call it
        // after the constructor has returned. Each call builds a store for one drive id, all in
        // the same directory.
        RealLocalSyncEngine::MappingStoreFactory stores
            = [mappingDir](const QString& driveId) { return std::make_unique<MappingStore>(mappingDir, driveId); };
        // The engine receives borrowed objects here, including the sink as a raw pointer, so
        // everything named in this list has to live longer than the engine.
        engine = std::make_unique<RealLocalSyncEngine>(RealLocalSyncEngine::Dependencies {
            .folders = *folders,
            .activeDrive = activeDrive,
            .remote = *remote,
            .journal = *journal,
            .cache = *cache,
            .mappingStores = std::move(stores),
            .rules = PathRules::native(),
            .clock = clock,
            .uploads = sink.get(),
            .watchers = silentWatchers(),
            .holdDirectory = mappingDir,
        });
        // The handlers capture this raw pointer, and the engine is also their context object: Qt
        // drops both connections when the engine is destroyed, so neither runs with a dangling
        // pointer.
        RealLocalSyncEngine* mirror = engine.get();
        QObject::connect(queue.get(), &UploadQueueCubit::completed, mirror, [mirror](const UploadCompletion& done) {
            fireAndForget(mirror->handleUploadCompletion(done.driveId, done.parentId, done.localPath, done.itemId),
                QStringLiteral("envoi termine pour le miroir"));
        });
        // A task the queue abandons goes through the same engine method as a success, but with no
        // item id and with the refusal, which is how the engine tells the two outcomes apart.
        QObject::connect(queue.get(), &UploadQueueCubit::gaveUp, mirror, [mirror](const UploadCompletion& task) {
            fireAndForget(
                mirror->handleUploadCompletion(task.driveId, task.parentId, task.localPath, std::nullopt, task.refusal),
                QStringLiteral("envoi en echec pour le miroir"));
        });
    }

    // The engine stops completely while the queue and sink still exist, so anything it does while
    // stopping can still reach them; only then is the queue closed. A killed process never gets
    // here, so a later client on the same home finds just what was already on disk.
    ~UploadingMirrorClient()
    {
        runTask(engine->stop());
        queue->close();
    }

    // Can be read before start(): the crash helper writes its files here first, so that the first
    // pull finds them.
    QString syncRoot() const { return folders->currentPath(); }

    // The mirror on the drive; its first pull announces the files it finds unsent.
    void start()
    {
        // The engine is running before the drive is loaded, so it is already there when the active
        // drive changes to "d1".
        runTask(engine->start());
        activeDrive.load(QStringLiteral("d1"), QStringLiteral("root"));
    }

    // No upload waiting or under way, and nothing left for the mirror to announce.
    bool settled() const
    {
        // Tasks in any other state do not hold this back, so a failed upload counts as settled.
        // One task uploading among ten finished ones gives false.
        for (const UploadTask& task : queue->state()) {
            if (task.status == UploadStatus::queued || task.status == UploadStatus::uploading)
                return false;
        }
        // The queue may still be draining with no task queued or uploading, and the engine's
        // pipeline may hold work that is not yet a task, so both are asked as well.
        return !queue->isDraining() && engine->pipeline().isIdle();
    }

    const Clock& clock = SystemClock::instance();
    // Held by value and declared ahead of the engine, which keeps using it until its own
    // destruction.
    TestActiveDrive activeDrive;
    // Declared in dependency order. Members are destroyed in reverse, so the engine goes first,
    // then the sink and the queue, and the database and HTTP client last. Moving a field above one
    // it borrows would leave a dangling reference during teardown.
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<FilesRemoteDatasource> remote;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<LocalDriveRepositoryImpl> cache;
    std::unique_ptr<LocalMirrorJournalStore> journal;
    std::unique_ptr<LocalFolderService> folders;
    std::unique_ptr<UploadRemoteDatasource> uploadRemote;
    std::unique_ptr<BlockUploadDatasource> blockRemote;
    std::unique_ptr<BlockUploadStrategy> blocks;
    std::unique_ptr<UploadRepositoryImpl> repository;
    std::unique_ptr<CapabilitiesService> capabilities;
    std::unique_ptr<FileLimitsService> limits;
    std::unique_ptr<UploadTaskStore> store;
    std::unique_ptr<UploadQueueCubit> queue;
    std::unique_ptr<QueueMirrorSink> sink;
    std::unique_ptr<RealLocalSyncEngine> engine;
};

} // namespace korvane::test

#pragma once

#include "core/common/clock.h"
#include "core/common/state_holder.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/drives/application/active_drive_state.h"
#include "features/drives/domain/drive_type.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "platform_adapter/path_rules.h"
#include "services/network/http_client.h"
#include "services/network/request_options.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "sync/fake_mirror_tree.h"
#include "sync/folder_platform_fakes.h"
#include "sync/recording_upload_queue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane::test {

// A watcher that reports nothing.
class SilentDirectoryWatcher final : public DirectoryWatcher {
public:
    bool watch(const QString&) override { return true; }
    void unwatch() override { }
};

inline PackageFileWatcher::WatcherFactory silentWatchers()
{
    return [] { return std::unique_ptr<DirectoryWatcher>(new SilentDirectoryWatcher()); };
}

// The active drive as the engine sees it, set by the test.
class TestActiveDrive final : public StateHolder<ActiveDriveState> {
public:
    TestActiveDrive()
        : StateHolder<ActiveDriveState>(ActiveDriveInitial {})
    {
    }
    void set(ActiveDriveState state) { publish(std::move(state)); }
    void load(const QString& driveId, const QString& rootId, DriveType type = DriveType::personal,
        const QString& name = QStringLiteral("Perso"))
    {
        Drive drive;
        drive.id = driveId;
        drive.name = name;
        drive.type = type;
        drive.rootItemId = rootId;
        set(ActiveDriveLoaded { drive });
    }
};

// The engine on real parts: a temporary home holding the sync folder, a real database
// file, and the real data sources against the fake service serving one drive tree.
struct MirrorFixture : FolderPlatformFakes {
    explicit MirrorFixture(const QString& rootDir)
        : FolderPlatformFakes(rootDir)
        , database(QDir(rootDir).filePath(QStringLiteral("korvane.db")))
    {
        paths.setUserProfileDir(QDir(rootDir).filePath(QStringLiteral("home")));
    }

    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        if (contentRateFloor)
            options.contentRateFloor = *contentRateFloor;
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<FilesRemoteDatasource>(*client, clock);
        files = std::make_unique<FilesRepositoryImpl>(*remote, clock, &database);
        cache = std::make_unique<LocalDriveRepositoryImpl>(database, *files, clock);
        journal = std::make_unique<LocalMirrorJournalStore>(database, clock, PathRules::native());
        folders = makeAccountFolders();
        makeEngine();
        return true;
    }

    // A new engine over the same folder, files and database: a restart of the process.
    void makeEngine()
    {
        const QString mappingDir = paths.applicationSupportDir();
        RealLocalSyncEngine::MappingStoreFactory stores = [mappingDir, delay = mappingSaveDelay](const QString& driveId) {
            return std::make_unique<MappingStore>(mappingDir, driveId, delay);
        };
        engine.reset();
        engine = std::make_unique<RealLocalSyncEngine>(RealLocalSyncEngine::Dependencies {
            .folders = *folders,
            .activeDrive = activeDrive,
            .remote = *remote,
            .journal = *journal,
            .cache = engineCache ? *engineCache : *cache,
            .mappingStores = std::move(stores),
            .rules = PathRules::native(),
            .clock = clock,
            .uploads = &uploads,
            .watchers = watchLocalChanges ? watchers : silentWatchers(),
            .debounce = debounce,
            .pipelineTimings = pipelineTimings,
            .holdDirectory = mappingDir,
        });
    }

    QString syncRoot() const { return folders->currentPath(); }
    QString local(const QString& relative) const { return QDir(syncRoot()).filePath(relative); }
    QByteArray read(const QString& relative) const
    {
        QFile file(local(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(local(relative)).absolutePath());
        QFile file(local(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    // Every file and folder below the sync folder, relative, sorted; hidden ones too.
    QStringList listing() const
    {
        QStringList entries;
        const QDir root(syncRoot());
        std::function<void(const QString&)> visit = [&](const QString& dir) {
            const QFileInfoList infos
                = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& info : infos) {
                entries.append(
                    root.relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString()));
                if (info.isDir() && !info.isSymLink())
                    visit(info.filePath());
            }
        };
        visit(syncRoot());
        entries.sort();
        return entries;
    }

    // Starts the engine on the drive and waits for the end of the first pull, failed or
    // not, and for its journal writes.
    bool startAndPull(FakeMirrorTree& tree, int timeoutMs = 60000)
    {
        runTask(engine->start());
        int ends = 0;
        const QMetaObject::Connection counting = QObject::connect(
            engine.get(), &RealLocalSyncEngine::statusChanged, engine.get(), [&ends](LocalSyncStatus status) {
                ends += status == LocalSyncStatus::synced || status == LocalSyncStatus::error ? 1 : 0;
            });
        activeDrive.load(tree.driveId(), tree.rootId());
        const bool pulled = waitUntil([&] { return ends >= 1; }, timeoutMs);
        QObject::disconnect(counting);
        return pulled && settle(timeoutMs);
    }
    bool settle(int timeoutMs = 60000)
    {
        return waitUntil([&] { return engine->journalQueue().isIdle(); }, timeoutMs);
    }

    FakeService service;
    ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    AppDatabase database;
    TestActiveDrive activeDrive;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FilesRemoteDatasource> remote;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<LocalDriveRepositoryImpl> cache;
    // The cache the engine made by makeEngine() reads, when not `cache` itself.
    LocalDriveRepository* engineCache = nullptr;
    std::unique_ptr<LocalMirrorJournalStore> journal;
    std::unique_ptr<LocalFolderService> folders;
    std::unique_ptr<RealLocalSyncEngine> engine;
    // Local changes, read by makeEngine(). Off by default, so that tests of the pull see
    // only the pull's work; on, the watcher is inotify unless watchers says otherwise.
    bool watchLocalChanges = false;
    // The client's floor for content transfers, when a test needs a short window.
    std::optional<TransferRateFloor> contentRateFloor;
    RecordingUploadQueue uploads;
    PackageFileWatcher::WatcherFactory watchers;
    std::chrono::milliseconds debounce = PackageFileWatcher::debounceDelay;
    LocalChangePipeline::Timings pipelineTimings;
    // The mapping store's save delay, read by makeEngine().
    std::chrono::milliseconds mappingSaveDelay { 20 };
    QString mappingFile(const QString& driveId) const
    {
        return QDir(paths.applicationSupportDir()).filePath(MappingStore::filePrefix + driveId + MappingStore::fileSuffix);
    }
};

} // namespace korvane::test

#pragma once

#include "core/common/clock.h"
#include "core/common/state_holder.h"
#include "features/drives/application/active_drive_state.h"
#include "features/sync/application/mirror_upload_queue.h"
#include "sync/folder_platform_fakes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace korvane {
class AppDatabase;
class ConflictDetector;
class ConflictRecordStore;
class DeletionBroadcaster;
class DeltaSyncRemoteDatasource;
class DeltaSyncService;
class DriveTreeStore;
class EngineSyncMirror;
class FilesRemoteDatasource;
class FilesRepositoryImpl;
class HttpClient;
class LocalDriveRepositoryImpl;
class LocalFolderService;
class LocalMirrorJournalStore;
class OutboxPushService;
class RealLocalSyncEngine;
class RemoteSnapshotStore;
class SyncCoordinator;
class SyncJournalStore;
class UploadRemoteDatasource;
class VersionRemoteDatasource;
} // namespace korvane

namespace korvane::test {

class SoakActiveDrive final : public StateHolder<ActiveDriveState> {
public:
    SoakActiveDrive()
        : StateHolder<ActiveDriveState>(ActiveDriveInitial {})
    {
    }
    void load(const QString& driveId, const QString& rootId);
};

// The mirror's uploads as the application's upload queue does them, in one request each:
// the finished upload is announced to the engine, which maps the file then.
class SoakUploadQueue final : public MirrorUploadQueue {
public:
    SoakUploadQueue(UploadRemoteDatasource& remote, RealLocalSyncEngine*& engine)
        : m_remote(remote)
        , m_engine(engine)
    {
    }
    QCoro::Task<> enqueue(
        QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict) override;

private:
    static QCoro::Task<> send(UploadRemoteDatasource* remote, RealLocalSyncEngine* engine, QString driveId,
        QString localPath, QString parentId, QString name, QString onConflict);

    UploadRemoteDatasource& m_remote;
    RealLocalSyncEngine*& m_engine;
};

// One sync client of the soak, in its own home: the real mirror with its inotify watcher
// and change pipeline, the real outbox, change pull and coordinator, on a real database,
// against the drive served at the given address. A cycle runs every half second.
class SoakClient : public QObject {
    Q_OBJECT
public:
    SoakClient(const QString& home, const QUrl& service, const QString& driveId, QObject* parent = nullptr);
    ~SoakClient() override;

    QString syncRoot() const;
    // Starts the mirror on the drive, waits for its first pull, then cycles.
    bool start();
    QCoro::Task<> stop();
    int cycles() const { return m_cycles; }
    // Batches of local deletions the mirror held back and the user then confirmed.
    int confirmedHolds() const { return m_confirmedHolds; }
    int conflictRecords();

private:
    static QCoro::Task<> runCycle(QPointer<SoakClient> self);

    QString m_driveId;
    FolderPlatformFakes m_platform;
    SoakActiveDrive m_activeDrive;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<FilesRemoteDatasource> m_remote;
    std::unique_ptr<FilesRepositoryImpl> m_files;
    std::unique_ptr<LocalDriveRepositoryImpl> m_cache;
    std::unique_ptr<LocalMirrorJournalStore> m_journal;
    std::unique_ptr<LocalFolderService> m_folders;
    std::unique_ptr<UploadRemoteDatasource> m_uploadRemote;
    RealLocalSyncEngine* m_enginePointer = nullptr;
    std::unique_ptr<SoakUploadQueue> m_uploads;
    std::unique_ptr<RealLocalSyncEngine> m_engine;
    std::unique_ptr<VersionRemoteDatasource> m_versions;
    std::unique_ptr<SyncJournalStore> m_outboxStore;
    std::unique_ptr<ConflictRecordStore> m_conflictStore;
    std::unique_ptr<DriveTreeStore> m_treeStore;
    std::unique_ptr<OutboxPushService> m_outbox;
    std::unique_ptr<DeltaSyncRemoteDatasource> m_deltaRemote;
    std::unique_ptr<ConflictDetector> m_conflicts;
    std::unique_ptr<RemoteSnapshotStore> m_snapshots;
    std::unique_ptr<DeltaSyncService> m_delta;
    std::unique_ptr<DeletionBroadcaster> m_deletions;
    std::unique_ptr<EngineSyncMirror> m_mirror;
    std::unique_ptr<SyncCoordinator> m_coordinator;
    QTimer m_cycleTimer;
    QTimer m_confirmTimer;
    bool m_cycleRunning = false;
    bool m_stopped = false;
    int m_cycles = 0;
    int m_confirmedHolds = 0;
};

} // namespace korvane::test

#pragma once

#include "features/drives/application/active_drive_state.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/domain/local_sync_engine.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class Clock;
class FilesRemoteDatasource;
class LocalDriveRepository;
class LocalFolderService;
class LocalMirrorJournalStore;
class MappingStore;
class PathRules;
template <typename State> class StateHolder;

// The local mirror: follows the active drive into the account's sync folder, pulls the
// server tree on loading a drive, on every poll and on demand, and keeps the mapping
// file and the mirror journal in step with what it wrote.
class RealLocalSyncEngine final : public LocalSyncEngine {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollPeriod { 300 };
    using MappingStoreFactory = std::function<std::unique_ptr<MappingStore>(const QString& driveId)>;

    struct Dependencies {
        LocalFolderService& folders;
        StateHolder<ActiveDriveState>& activeDrive;
        FilesRemoteDatasource& remote;
        LocalMirrorJournalStore& journal;
        LocalDriveRepository& cache;
        MappingStoreFactory mappingStores;
        const PathRules& rules;
        const Clock& clock;
    };

    explicit RealLocalSyncEngine(Dependencies dependencies, QObject* parent = nullptr);
    ~RealLocalSyncEngine() override;

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> rescanAll() override;
    std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const override;
    QHash<QString, QString> refusedDeletions() const override;
    QHash<QString, UnmaterializableReason> unmaterializableItems() const override;

    // A finished upload, as the upload queue announces it: a file of the sync folder
    // gets its mapping; a file uploaded from elsewhere is pulled into the folder.
    QCoro::Task<> handleUploadCompletion(
        QString driveId, QString parentId, QString localPath, std::optional<QString> itemId);

    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    const MirrorJournalQueue& journalQueue() const { return m_journalQueue; }
    MirrorDownloader& downloader() { return m_downloader; }

private:
    void onActiveDriveChanged();
    void startPolling();
    void stopPolling();
    void disposeMappingStore();
    void saveMapping();
    bool isInsideSyncFolder(const QString& path) const;
    QCoro::Task<> loadMappingThenPull(quint64 generation);
    QCoro::Task<> loadMappingFile();
    QCoro::Task<> fillMappingFromJournal();
    QCoro::Task<> snapshotPull();
    static QCoro::Task<> runPull(QPointer<RealLocalSyncEngine> engine);

    Dependencies m_deps;
    MirrorState m_state;
    MirrorJournalQueue m_journalQueue;
    MirrorDownloader m_downloader;
    std::unique_ptr<MappingStore> m_mappingStore;
    QTimer m_pollTimer;
    QMetaObject::Connection m_driveSubscription;
    QString m_syncRoot;
    std::optional<QString> m_driveId;
    std::optional<QString> m_rootItemId;
    bool m_running = false;
    bool m_paused = false;
    bool m_pulling = false;
    // Raised by stop and by each drive change, so that work started before leaves the
    // new state alone.
    quint64 m_generation = 0;
};

} // namespace korvane

#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/rerun_latch.h"
#include "core/local_sync/local_sync_engine.h"
#include "features/drives/application/active_drive_state.h"
#include "features/sync/application/content_update_base.h"
#include "features/sync/application/disk_space_wait.h"
#include "features/sync/application/drive_folder_follower.h"
#include "features/sync/application/local_change_pipeline.h"
#include "features/sync/application/local_conflict_copies.h"
#include "features/sync/application/mass_deletion_guard.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_mapping_loader.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/application/snapshot_pull.h"
#include "features/sync/data/directory_watcher.h"
#include "features/sync/data/sync_folder_identity.h"
#include "features/sync/data/sync_folder_lock.h"
#include "features/sync/domain/local_file_mapping.h"
#include "features/sync/domain/local_sync_status.h"
#include "features/sync/domain/mirror_pause.h"
#include "features/sync/data/mirror_hold_store.h"
#include "features/sync/data/refused_upload_store.h"
#include "features/sync/domain/unmaterializable_reason.h"

#include <QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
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
class MirrorUploadQueue;
class PathRules;
template <typename State> class StateHolder;

// The local mirror: follows the active drive into the account's sync folder, pulls the
// server tree on loading a drive, on every poll and on demand, and keeps the mapping
// file and the mirror journal in step with what it wrote. Registered as the
// LocalSyncEngine that the maintenance services hold still or stop.
class RealLocalSyncEngine final : public QObject, public LocalSyncEngine, public ContentUpdateBase {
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
        // Local changes: where new files are uploaded (none: they are not), the
        // recursive watcher (none: inotify) and the pipeline's delays.
        MirrorUploadQueue* uploads = nullptr;
        PackageFileWatcher::WatcherFactory watchers = {};
        std::chrono::milliseconds debounce = PackageFileWatcher::debounceDelay;
        LocalChangePipeline::Timings pipelineTimings = {};
        // Where what holds a drive's mirror back, and the new files the service refused,
        // are kept across restarts (none: in memory only).
        QString holdDirectory = {};
    };

    // More mapped items than this disappearing in one batch wait for the user's answer.
    static constexpr int heldDeletionThreshold = MassDeletionGuard::threshold;

    explicit RealLocalSyncEngine(Dependencies dependencies, QObject* parent = nullptr);
    ~RealLocalSyncEngine() override;

    // Does nothing while no account is bound (the sync folder path is empty).
    QCoro::Task<> start();
    QCoro::Task<> stop() override;
    // Holds the mirror still for maintenance (counted: each pause wants its resume):
    // stops the watcher and the poll; work under way goes on.
    QCoro::Task<> pause() override;
    // Ends one maintenance hold; restarts the poll without pulling at once, unless the
    // user's pause or a sync folder trouble keeps the mirror paused.
    QCoro::Task<> resume() override;
    // Paused for whatever reason: the user's, maintenance or the sync folder.
    bool isPaused() const override { return m_paused; }
    // The user's pause (the tray's item). It outlives stop and start: signing out and
    // in again, a purge or an unlinking keep it.
    void setUserPaused(bool paused);
    // What the tray, the rail, the status bar and the banners show.
    MirrorPauseState pauseState() const;

    // The sync folder trouble's answers. Look again: the folder is back as it was, the
    // mirror resumes where it stood; false when it is still missing or empty.
    QCoro::Task<bool> lookForSyncFolderAgain();
    // Downloads the drive again into the folder (made anew when missing); false when the
    // folder cannot be made.
    QCoro::Task<bool> downloadDriveAgain();
    // The held deletions' answers: sent to the service, or the files downloaded back.
    void confirmHeldDeletions();
    // The application deleted the item on the service and then its local copy (a
    // deletion made in the browser): that removal is never held for the user.
    void localCopyDeletedForService(const QString& path);
    QCoro::Task<> restoreHeldDeletions();
    // Completes when the pull it starts has ended; does nothing unless running.
    QCoro::Task<> rescanAll();
    // The first mapped path of the item that is an existing regular file.
    std::optional<LocalFileMapping> mappingForItem(const QString& itemId) const;
    // The first mapped path of the item that exists as a file or a folder (no link).
    std::optional<QString> existingPathForItem(const QString& itemId) const { return m_state.existingPathOf(itemId); }
    // Copies: item id to file name, item id to reason.
    QHash<QString, QString> refusedDeletions() const { return m_state.refusedDeletions; }
    QHash<QString, UnmaterializableReason> unmaterializableItems() const { return m_state.unmaterializable; }
    // Local path to reason, for what the mirror skips on this side (symbolic links).
    QHash<QString, UnmaterializableReason> unmaterializablePaths() const;
    // Inside the sync folder once links are resolved; a link itself is removed as one.
    bool mayRemoveLocal(const QString& path) const;

    // A finished upload, as the upload queue announces it: a file of the sync folder
    // gets its mapping; a file uploaded from elsewhere is pulled into the folder. An
    // upload that failed has no item id; `refusal` is the service's reason when it
    // refused the file as it is (sent again only once written again or renamed).
    QCoro::Task<> handleUploadCompletion(QString driveId, QString parentId, QString localPath,
        std::optional<QString> itemId, std::optional<QString> refusal = std::nullopt);
    // New files of the sync folder the service refused: local path to its reason.
    QHash<QString, QString> refusedUploads() const;

    // The versions the outbox's content updates were made on.
    QCoro::Task<std::optional<QString>> baseHash(QString driveId, QString localPath) override;
    QString currentPath(QString driveId, QString itemId, QString localPath) override;
    std::optional<LocalMirrorRecord> contentPushed(
        QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash) override;
    std::optional<LocalMirrorRecord> contentPushedWhileChanged(
        QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash) override;
    QCoro::Task<bool> keepLocalAsConflict(QString driveId, QString localPath) override;
    QCoro::Task<bool> keepReplacedAsConflict(
        QString driveId, QString localPath, QString versionFile, QString sha256) override;

    // The sync folder another engine mirrors (another profile or data folder): this one
    // leaves it alone until that engine lets it go; none while this engine holds it.
    std::optional<QString> folderHeldElsewhere() const;
    // Files the last pull could not finish downloading (cut by the network or the
    // service); a later pull brings them.
    int pendingDownloads() const { return m_downloadsLeft; }
    // New files still empty as first seen, which a later pull sends if they stay so.
    int newFilesWaiting() const { return m_pipeline.emptyFilesWaiting(); }
    // A pull is bringing the service's tree down.
    bool pullUnderWay() const { return m_pullUnderWay; }
    // The bytes of the files the last pull left undownloaded for want of disk space.
    std::optional<qint64> diskSpaceNeeded() const;

    bool isRunning() const { return m_running; }
    const MirrorJournalQueue& journalQueue() const { return m_journalQueue; }
    MirrorJournalQueue& journalQueue() { return m_journalQueue; }
    MirrorDownloader& downloader() { return m_downloader; }
    const LocalChangePipeline& pipeline() const { return m_pipeline; }
    const PackageFileWatcher& watcher() const { return m_watcher; }
    const MassDeletionGuard& deleteGuard() const { return m_deleteGuard; }
    // Why changes may have escaped the watcher since it started, for the warning shown
    // to the user; none while every change is seen.
    std::optional<DirectoryWatcher::Trouble> watchTrouble() const { return m_watchTrouble; }
    // Looks at the whole sync folder again: a pull (edits and moves made unseen), then
    // every file and folder that no item stands for goes through the change pipeline.
    QCoro::Task<> rescanLocal();

Q_SIGNALS:
    void statusChanged(korvane::LocalSyncStatus status);
    // The mirror moved to another drive's folder; the Explorer entry and the files on
    // demand follow it.
    void syncFolderChanged(const QString& folder);
    void watchTroubleChanged(std::optional<korvane::DirectoryWatcher::Trouble> trouble);
    void pauseStateChanged(const korvane::MirrorPauseState& state);

private:
    // Pauses or resumes the watcher and the poll as the user, maintenance and the sync
    // folder decide, and tells who shows it.
    void applyPause();
    void publishPauseState();
    // The sync folder's state against the mapping: none while it can stand for the drive.
    // A folder other than the one last mirrored (deleted and made again under its path)
    // counts as the folder missing, unless the user's answer takes it as the mirror's.
    std::optional<SyncFolderTrouble> checkSyncFolder(bool otherFolderTaken = false) const;
    // The folder at the sync folder's path is not the one the mapping was mirrored into,
    // while the mapping holds items below it.
    bool folderReplaced() const;
    // The folder now at the path becomes the one mirrored, kept with the mapping.
    void rememberSyncFolder();
    // The folder last mirrored, as the drive's mapping file names it.
    void takeMirroredFolder();
    // Stops the mirror of the drive on a folder it cannot trust: nothing more is sent.
    void enterFolderTrouble(SyncFolderTrouble trouble);
    // A batch of local deletions came due: sent, held for the user, or dropped when the
    // folder itself is gone.
    void weighDeletions(const QList<LocalChange>& batch);
    // Mapped items at or below the paths.
    int mappedItemsUnder(const QList<LocalChange>& changes) const;
    bool isHeld(const QString& path) const { return m_heldPaths.contains(path); }
    void setHeldDeletions(QList<LocalChange> held);
    void loadHolds();
    void saveHolds();
    // The new files the service refused, kept per drive beside the hold file.
    void loadRefusedUploads();
    void saveRefusedUploads();
    void onActiveDriveChanged();
    // Takes the drive's own folder: the watcher and the changes under way stay with the
    // folder they came from.
    void followDriveFolder(const Drive& drive);
    QCoro::Task<> loadOtherDrivePaths();
    // The path, or one of its folders below the sync folder, is another drive's.
    bool fromOtherDrive(const QString& path) const;
    void startPolling();
    void stopPolling();
    void disposeMappingStore();
    void saveMapping();
    bool isInsideSyncFolder(const QString& path) const;
    // Whether the watcher holds back, or the pipeline has under way, a change of the path
    // or of one of its folders below the sync folder.
    bool liveChangeAround(const QString& path) const;
    // The same for the watcher alone.
    bool heldByWatcherAround(const QString& path) const;
    // The watcher holds back a change of the path that is not the mirror's own.
    bool heldByWatcher(const QString& path) const;
    // Whether the test holds for the path or one of its folders below the sync folder.
    bool anyUpToRoot(const QString& path, const std::function<bool(const QString&)>& test) const;
    QCoro::Task<> loadMappingThenPull(LifetimeGuard::Watch current);
    QCoro::Task<> loadMappingFile();
    QCoro::Task<> fillMappingFromJournal();
    // Whether what was asked for the drive is still wanted when it comes.
    std::function<bool()> stillMirroring(const QString& driveId);
    QCoro::Task<> snapshotPull();
    void keepAside(const QString& path);
    // The entry of the other kind that took a held path over goes aside under a name of
    // its own, and to the service as new.
    QCoro::Task<> moveReplacementAside(QString path);
    QCoro::Task<> rememberUploadedVersion(QString driveId, QString localPath, QString itemId);
    void announceUnmappedLocal();
    static QCoro::Task<> runPull(LifetimeGuard::Watch alive, RealLocalSyncEngine* engine);
    // Holds the sync folder's lock, taking it when this engine does not hold it yet;
    // false while another engine holds it.
    bool holdSyncFolder();
    // Local changes: the watcher and the pipeline behind it.
    void startWatching();
    // Starts the watcher on the sync folder unless it watches it already.
    void watchSyncFolder();
    void stopWatching();
    void onWatchTrouble(DirectoryWatcher::Trouble trouble);
    static QCoro::Task<> runLocalRescan(LifetimeGuard::Watch alive, RealLocalSyncEngine* engine);

    Dependencies m_deps;
    MirrorState m_state;
    MirrorJournalQueue m_journalQueue;
    MirrorDownloader m_downloader;
    DriveFolderFollower m_driveFolders;
    MirrorMappingLoader m_mappingLoader;
    LocalConflictCopies m_conflictCopies;
    QTimer m_pollTimer;
    PackageFileWatcher m_watcher;
    LocalChangePipeline m_pipeline;
    MassDeletionGuard m_deleteGuard;
    std::optional<DirectoryWatcher::Trouble> m_watchTrouble;
    RerunLatch m_localRescans;
    bool m_localRescanPending = false;
    std::unique_ptr<MappingStore> m_mappingStore;
    bool m_lostPaths = false;
    QMetaObject::Connection m_driveSubscription;
    QString m_syncRoot;
    std::unique_ptr<SyncFolderLock> m_folderLock;
    // The folder another engine holds, as last found.
    std::optional<QString> m_folderHeldElsewhere;
    // The folder the drive's mapping was last mirrored into; none before the first pull
    // of a profile that did not keep it.
    std::optional<SyncFolderIdentity> m_mirroredFolder;
    std::optional<QString> m_driveId;
    std::optional<QString> m_rootItemId;
    bool m_running = false;
    // The effective pause: the user's, maintenance holds, or a sync folder trouble.
    bool m_paused = false;
    bool m_userPaused = false;
    int m_maintenanceHolds = 0;
    std::optional<SyncFolderTrouble> m_folderTrouble;
    // Local deletions waiting for the user's answer, and their paths.
    QList<LocalChange> m_heldDeletions;
    QSet<QString> m_heldPaths;
    // Local copies the application removed after deleting their items on the service.
    QSet<QString> m_removedForService;
    int m_heldItemCount = 0;
    // Downloading the drive again into an emptied folder: the next pull starts from an
    // empty folder on purpose.
    bool m_refilling = false;
    std::optional<MirrorHoldStore> m_holdStore;
    std::optional<RefusedUploadStore> m_refusedUploadStore;
    std::optional<MirrorPauseState> m_publishedPause;
    // The last pull ended in a failure: the folder may lag behind the service.
    bool m_lastPullFailed = false;
    int m_downloadsLeft = 0;
    // A pull is in progress: a second one asked for meanwhile is dropped.
    bool m_pullUnderWay = false;
    // The watcher's latest listing of the folder was made while a pull ran.
    bool m_listingBesidePull = false;
    DiskSpaceWait m_diskSpace;
    // Renewed by stop and by each drive change, so that work started before leaves the
    // new state alone.
    LifetimeGuard m_driveRun;
    LifetimeGuard m_lifetime;
};

} // namespace korvane

#include "features/sync/application/real_local_sync_engine.h"

#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/drives/domain/drive.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_reconciliation.h"
#include "features/sync/application/snapshot_pull.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/local_change.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <exception>
#include <utility>

namespace korvane {

RealLocalSyncEngine::RealLocalSyncEngine(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_state(m_deps.clock)
    , m_journalQueue(m_deps.journal)
    , m_downloader(m_deps.remote)
    , m_driveFolders(m_deps.folders, m_deps.journal, m_deps.rules)
    , m_mappingLoader(MirrorMappingLoader::Context {
          .state = m_state,
          .journalQueue = m_journalQueue,
          .journal = m_deps.journal,
          .insideSyncFolder = [this](const QString& path) { return isInsideSyncFolder(path); },
          .foundOutside = [this](const QStringList& paths) { m_driveFolders.rememberOutside(paths, m_syncRoot); },
          .saveMapping = [this] { saveMapping(); },
      })
    , m_conflictCopies(LocalConflictCopies::Context {
          .echo = m_state.echo,
          .rules = m_deps.rules,
          .hasher = m_downloader.hasher(),
          .insideSyncFolder = [this](const QString& path) { return isInsideSyncFolder(path); },
          .keptAside = [this](const QString& path) { keepAside(path); },
      })
    , m_watcher(
          m_deps.watchers ? m_deps.watchers
                          : [] { return std::unique_ptr<DirectoryWatcher>(new InotifyDirectoryWatcher()); },
          m_deps.debounce)
    , m_pipeline(LocalChangePipeline::Context {
                     .state = m_state,
                     .journal = m_journalQueue,
                     .remote = m_deps.remote,
                     .cache = m_deps.cache,
                     .uploads = m_deps.uploads,
                     .rules = m_deps.rules,
                     .clock = m_deps.clock,
                     .syncRoot = [this] { return m_syncRoot; },
                     .driveId = [this] { return m_driveId; },
                     .rootItemId = [this] { return m_rootItemId; },
                     .saveMapping = [this] { saveMapping(); },
                     .publishStatus =
                         [this](LocalSyncStatus status) {
                             // A local change handled does not make up for a failed pull.
                             const bool behind = status == LocalSyncStatus::synced && m_lastPullFailed;
                             Q_EMIT statusChanged(behind ? LocalSyncStatus::error : status);
                         },
                     .runningAndNotPaused = [this] { return m_running && !m_paused; },
                     .maySendDeletions =
                         [this] {
                             if (m_folderTrouble)
                                 return false;
                             if (QFileInfo(m_syncRoot).isDir() && !folderReplaced())
                                 return true;
                             // Gone, or made again, under the deletion about to be sent:
                             // the folder's disappearance is no deletion of the drive.
                             QTimer::singleShot(0, this, [this] {
                                 if (!m_running)
                                     return;
                                 if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder())
                                     enterFolderTrouble(*trouble);
                             });
                             return false;
                         },
                     .refusedUploadsChanged = [this] { saveRefusedUploads(); },
                 },
          m_deps.pipelineTimings)
{
    if (!m_deps.holdDirectory.isEmpty()) {
        m_holdStore.emplace(m_deps.holdDirectory);
        m_refusedUploadStore.emplace(m_deps.holdDirectory);
    }
    m_pollTimer.setInterval(pollPeriod);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_running && !m_paused)
            fireAndForget(runPull(m_lifetime.watch(), this), QStringLiteral("pull periodique"));
    });
    m_pipeline.setDeletionGate([this](const QList<LocalChange>& batch) { weighDeletions(batch); });
    connect(&m_watcher, &PackageFileWatcher::events, this, [this](const LocalChange& change) {
        if (fromOtherDrive(change.path))
            return;
        if (change.type == LocalChangeType::removed && m_deps.rules.equals(change.path, m_syncRoot)) {
            if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder())
                enterFolderTrouble(*trouble);
            else
                // Made again already: the lock goes to the new folder before another
                // engine takes it.
                holdSyncFolder();
            return;
        }
        m_pipeline.handle(change);
    });
    connect(&m_watcher, &PackageFileWatcher::rescanNeeded, this, &RealLocalSyncEngine::onWatchTrouble);
    // A lost creation is looked for once the pipeline has nothing left to do, so that
    // the changes still waiting (a folder's rename) are mapped first.
    connect(&m_pipeline, &LocalChangePipeline::pathLost, this, [this] { m_lostPaths = true; });
    connect(&m_pipeline, &LocalChangePipeline::idle, this, [this] {
        if (!m_lostPaths || !m_running || m_paused || !m_driveId)
            return;
        m_lostPaths = false;
        // Where the lost creation now lies is known to nothing: the folder is walked whole.
        m_state.unmapped.forgetAll();
        announceUnmappedLocal();
    });
}

RealLocalSyncEngine::~RealLocalSyncEngine()
{
    QObject::disconnect(m_driveSubscription);
    disposeMappingStore();
}

bool RealLocalSyncEngine::isInsideSyncFolder(const QString& path) const
{
    const PathRules& rules = m_deps.rules;
    return !m_syncRoot.isEmpty() && !path.isEmpty()
        && (rules.equals(path, m_syncRoot) || rules.isInside(path, m_syncRoot));
}

bool RealLocalSyncEngine::liveChangeAround(const QString& path) const
{
    // A deletion held for the user's answer is a change under way too: the file is not
    // written back behind the question.
    return anyUpToRoot(
        path, [this](const QString& at) { return heldByWatcher(at) || m_pipeline.tracks(at) || isHeld(at); });
}

bool RealLocalSyncEngine::heldByWatcherAround(const QString& path) const
{
    return anyUpToRoot(path, [this](const QString& at) { return heldByWatcher(at); });
}

bool RealLocalSyncEngine::anyUpToRoot(const QString& path, const std::function<bool(const QString&)>& test) const
{
    const PathRules& rules = m_deps.rules;
    if (m_syncRoot.isEmpty())
        return false;
    for (QString at = path; rules.isInside(at, m_syncRoot); at = rules.parent(at)) {
        if (test(at))
            return true;
    }
    return false;
}

bool RealLocalSyncEngine::heldByWatcher(const QString& path) const
{
    // The echo of the mirror's own work (a folder a pull just moved) is dropped when it
    // comes out: nothing waits for it.
    return m_watcher.hasPending(path) && !m_state.echo.contains(path);
}

QCoro::Task<> RealLocalSyncEngine::start()
{
    if (m_running)
        co_return;
    m_running = true;
    // The user's pause outlives a stop and a start (each sign-in runs one).
    m_maintenanceHolds = 0;
    m_paused = m_userPaused;
    m_syncRoot = m_deps.folders.currentPath();
    if (m_syncRoot.isEmpty()) {
        m_running = false;
        co_return;
    }
    holdSyncFolder();
    if (!m_paused)
        startWatching();
    m_driveSubscription = connect(
        &m_deps.activeDrive, &StateHolderBase::stateChanged, this, &RealLocalSyncEngine::onActiveDriveChanged);
    onActiveDriveChanged();
    Q_EMIT statusChanged(LocalSyncStatus::synced);
}

QCoro::Task<> RealLocalSyncEngine::stop()
{
    if (!m_running)
        co_return;
    m_driveRun.renew();
    stopPolling();
    QObject::disconnect(m_driveSubscription);
    stopWatching();
    m_pipeline.clear();
    // Written now rather than when the engine goes: a sign-out, a drive switch or a
    // cleanup may be followed by the end of the process, and mappings lost there make
    // the next start take mapped files for new ones. Closed too, so that nothing still
    // under way after the stop writes the emptied mapping over the file; the next drive
    // load opens the drive's store again.
    disposeMappingStore();
    // The same for the journal: a pull cut short by the stop holds its writes until its
    // last download ends, which may be never if the process ends first; a file it wrote
    // without its row would read as edited on both sides at the next start.
    m_journalQueue.flush();
    m_state.clear();
    m_driveId.reset();
    m_rootItemId.reset();
    m_running = false;
    m_maintenanceHolds = 0;
    m_paused = m_userPaused;
    // Kept in the drive's hold file: the next load of the drive finds them again.
    m_folderTrouble.reset();
    m_heldDeletions.clear();
    m_heldPaths.clear();
    m_heldItemCount = 0;
    m_refilling = false;
    publishPauseState();
    m_lastPullFailed = false;
    m_diskSpace.reset();
    m_folderLock.reset();
    m_folderHeldElsewhere.reset();
    m_mirroredFolder.reset();
    m_downloadsLeft = 0;
}

QCoro::Task<> RealLocalSyncEngine::rescanAll()
{
    if (!m_running)
        co_return;
    co_await snapshotPull();
}

void RealLocalSyncEngine::onActiveDriveChanged()
{
    const LifetimeGuard::Watch current = m_driveRun.renew();
    if (const auto* loaded = std::get_if<ActiveDriveLoaded>(&m_deps.activeDrive.state())) {
        // The previous drive's store writes what it still holds before it goes.
        disposeMappingStore();
        m_state.clear();
        // Another drive may live on another disk, and its files are its own.
        m_diskSpace.reset();
        m_downloadsLeft = 0;
        m_driveId = loaded->drive.id;
        m_rootItemId = loaded->drive.rootItemId;
        m_refilling = false;
        // Read with the drive's mapping file.
        m_mirroredFolder.reset();
        followDriveFolder(loaded->drive);
        // A folder that went missing or deletions held before a restart or a drive
        // change still hold this drive's mirror.
        loadHolds();
        loadRefusedUploads();
        applyPause();
        fireAndForget(loadMappingThenPull(current), QStringLiteral("chargement du miroir"));
        startPolling();
        return;
    }
    m_driveId.reset();
    m_rootItemId.reset();
    m_mirroredFolder.reset();
    m_folderTrouble.reset();
    m_heldDeletions.clear();
    m_heldPaths.clear();
    m_heldItemCount = 0;
    m_refilling = false;
    stopPolling();
    disposeMappingStore();
    applyPause();
}

void RealLocalSyncEngine::followDriveFolder(const Drive& drive)
{
    m_driveFolders.clearOtherDrivePaths();
    const QString folder = m_driveFolders.takeFolderFor(drive);
    if (folder.isEmpty() || m_deps.rules.equals(folder, m_syncRoot))
        return;
    // What the old folder's watcher and pipeline still hold belongs to the old drive.
    stopWatching();
    m_pipeline.clear();
    m_localRescanPending = false;
    m_syncRoot = folder;
    holdSyncFolder();
    if (!m_paused)
        startWatching();
    Q_EMIT syncFolderChanged(folder);
}

bool RealLocalSyncEngine::fromOtherDrive(const QString& path) const
{
    return m_driveFolders.fromOtherDrive(path, m_syncRoot);
}

QCoro::Task<> RealLocalSyncEngine::loadOtherDrivePaths()
{
    if (!m_driveId || m_syncRoot.isEmpty())
        co_return;
    const QString driveId = *m_driveId;
    const QString root = m_syncRoot;
    const LifetimeGuard::Watch current = m_driveRun.watch();
    QSet<QString> paths = co_await m_driveFolders.readOtherDrivePaths(driveId, root);
    if (!current)
        co_return;
    m_driveFolders.setOtherDrivePaths(std::move(paths), root);
}

void RealLocalSyncEngine::startPolling()
{
    if (m_driveId && !m_paused)
        m_pollTimer.start();
}

void RealLocalSyncEngine::stopPolling()
{
    m_pollTimer.stop();
}

void RealLocalSyncEngine::disposeMappingStore()
{
    if (!m_mappingStore)
        return;
    m_mappingStore->dispose();
    m_mappingStore.reset();
}

void RealLocalSyncEngine::saveMapping()
{
    if (m_mappingStore)
        m_mappingStore->scheduleSave(m_state.mapping);
}

void RealLocalSyncEngine::announceUnmappedLocal()
{
    // What no item stands for after a pull is new to the service, whatever became of
    // its first announcement: made in a folder that a pull moved or that was deleted
    // elsewhere, or whose upload failed. It is sent, never left on this side alone.
    // A folder made, moved or renamed a moment ago, still held back by the watcher, is
    // announced by its own event: announced here first as well, a renamed folder would
    // go to the service twice, once as the rename and once as a new folder. Files another
    // drive left in the folder are that drive's, not new ones of this drive.
    if (m_syncRoot.isEmpty())
        return;
    // Folders the watcher could not watch report nothing, nor does a watcher that is not
    // running: only a walk of the whole folder finds what was made there.
    if (m_watchTrouble == DirectoryWatcher::Trouble::watchLimit || !m_watcher.watchedPath())
        m_state.unmapped.forgetAll();
    // The same look finds the links the mirror skips and what it may not read, for the
    // report of what is left out.
    QSet<QString> links;
    QSet<QString> unreadable;
    const bool walked = m_pipeline.announceUnmappedInFolder(
        [this](const QString& path) { return heldByWatcherAround(path); },
        [this](const QString& path) { return fromOtherDrive(path); },
        [&links](const QString& path) { links.insert(path); },
        [&unreadable](const QString& path) { unreadable.insert(path); });
    if (!walked) {
        // Links found before and still there: a link made or moved in since was reported.
        for (const QString& link : std::as_const(m_state.skippedLinks)) {
            if (isInsideSyncFolder(link) && QFileInfo(link).isSymLink())
                links.insert(link);
        }
    }
    m_state.skippedLinks = std::move(links);
    // Each is looked at again by every look until it can be read: what the look did not
    // reach is gone, or readable and sent by now.
    m_state.unreadableHere = std::move(unreadable);
}

void RealLocalSyncEngine::keepAside(const QString& path)
{
    // The copy holds bytes that one side of the conflict would otherwise lose: it goes to
    // the service as a new file, so that every client ends with both sides.
    m_state.echo.remove(path);
    m_pipeline.handle(LocalChange { LocalChangeType::created, path, false });
}

// Local changes ------------------------------------------------------------------

void RealLocalSyncEngine::startWatching()
{
    // The folder may have been made again while nothing watched it: the lock is checked
    // first, so that no change of a folder another engine holds is taken up.
    if (!holdSyncFolder())
        return;
    watchSyncFolder();
}

void RealLocalSyncEngine::watchSyncFolder()
{
    const bool watching = m_watcher.watchedPath() == m_syncRoot;
    m_watcher.start(m_syncRoot);
    if (watching)
        return;
    // Whatever was made while nothing watched is known only from the new watch's listing,
    // or from a walk.
    m_state.unmapped.forgetAll();
    m_listingBesidePull = m_pullUnderWay;
}

bool RealLocalSyncEngine::holdSyncFolder()
{
    if (m_syncRoot.isEmpty())
        return false;
    bool madeAgain = false;
    if (m_folderLock && m_deps.rules.equals(m_folderLock->folder(), m_syncRoot)) {
        if (m_folderLock->holdsFolderAt(m_syncRoot))
            return true;
        madeAgain = true;
        // Deleted and made again under the same path: the lock stayed on the old folder,
        // and another engine could take the new one. It is taken on the new one, or this
        // engine stands aside.
        qCInfo(lcLocalSync) << "dossier de synchronisation recree, verrou repris:" << m_syncRoot;
    }
    // The folder left behind is free for whoever mirrors it next.
    m_folderLock.reset();
    const bool wasHeldElsewhere = m_folderHeldElsewhere.has_value();
    SyncFolderLock::Outcome outcome = SyncFolderLock::acquire(m_syncRoot);
    if (std::holds_alternative<SyncFolderLock::Held>(outcome)) {
        if (!wasHeldElsewhere || *m_folderHeldElsewhere != m_syncRoot) {
            qCWarning(lcLocalSync) << "dossier deja synchronise par une autre instance, miroir a l'arret:" << m_syncRoot;
            m_folderHeldElsewhere = m_syncRoot;
            m_watcher.stop();
        }
        // Said at every refused pull: nothing else this engine does may read as synced.
        Q_EMIT statusChanged(LocalSyncStatus::error);
        return false;
    }
    m_folderHeldElsewhere.reset();
    if (auto* held = std::get_if<std::unique_ptr<SyncFolderLock>>(&outcome))
        m_folderLock = std::move(*held);
    else
        // A missing folder cannot be locked; what happens to it is the mirror's own
        // business, and the lock is taken again at the next pull.
        qCInfo(lcLocalSync) << "dossier de synchronisation non verrouille:" << m_syncRoot
                            << std::get<SyncFolderLock::Failed>(outcome).reason;
    if (wasHeldElsewhere && m_running && !m_paused) {
        qCInfo(lcLocalSync) << "dossier libere par l'autre instance, miroir repris:" << m_syncRoot;
        watchSyncFolder();
    } else if (madeAgain && m_running && !m_paused && m_watcher.watchedPath() == m_syncRoot) {
        // The watches died with the old folder: nothing made in the new one would be
        // reported until a pause or a restart. Watched anew, as after a resume.
        stopWatching();
        watchSyncFolder();
    }
    return true;
}

std::optional<QString> RealLocalSyncEngine::folderHeldElsewhere() const
{
    return m_folderHeldElsewhere;
}

void RealLocalSyncEngine::stopWatching()
{
    m_watcher.stop();
    if (m_watchTrouble) {
        m_watchTrouble.reset();
        Q_EMIT watchTroubleChanged(m_watchTrouble);
    }
}

void RealLocalSyncEngine::onWatchTrouble(DirectoryWatcher::Trouble trouble)
{
    // Changes were lost: the watcher has just listed the folder again (after a lost
    // event), and the look after the next pull starts from that listing or from a walk.
    m_state.unmapped.forgetAll();
    m_listingBesidePull = m_pullUnderWay;
    if (m_watchTrouble != trouble) {
        m_watchTrouble = trouble;
        Q_EMIT watchTroubleChanged(m_watchTrouble);
    }
    if (m_localRescans.running()) {
        m_localRescans.begin(); // the look under way goes round once more
        return;
    }
    fireAndForget(runLocalRescan(m_lifetime.watch(), this), QStringLiteral("nouvel examen du dossier"));
}

QCoro::Task<> RealLocalSyncEngine::runLocalRescan(LifetimeGuard::Watch alive, RealLocalSyncEngine* engine)
{
    if (alive)
        co_await engine->rescanLocal();
}

QCoro::Task<> RealLocalSyncEngine::rescanLocal()
{
    if (!m_running || m_paused || !holdSyncFolder())
        co_return;
    if (!m_driveId) {
        // New items need a drive: the first pull of the next drive does it.
        m_localRescanPending = true;
        co_return;
    }
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    // Asked for because something may have escaped the watcher: the folder is walked whole.
    m_state.unmapped.forgetAll();
    // Counted as running whoever started it, so that the watcher's requests meanwhile join it.
    m_localRescans.stop();
    m_localRescans.begin();
    do {
        const LifetimeGuard::Watch current = m_driveRun.watch();
        co_await snapshotPull();
        if (!alive)
            co_return;
        if (!current || !m_running || m_paused) {
            m_localRescans.stop();
            co_return;
        }
        announceUnmappedLocal();
    } while (m_localRescans.again());
}

} // namespace korvane

#include "moc_real_local_sync_engine.cpp"

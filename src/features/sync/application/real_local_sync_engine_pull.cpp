#include "features/sync/application/real_local_sync_engine.h"

// How the mirror pulls: the mapping loaded first, then the snapshot pull.
#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/drives/domain/drive.h"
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

QCoro::Task<> RealLocalSyncEngine::loadMappingThenPull(LifetimeGuard::Watch current)
{
    co_await loadMappingFile();
    if (!current)
        co_return;
    takeMirroredFolder();
    co_await fillMappingFromJournal();
    if (!current)
        co_return;
    co_await loadOtherDrivePaths();
    if (!current)
        co_return;
    // Nothing in the journal for the drive: the local data was purged or the device
    // unlinked, and the mapping file is a leftover. An empty folder is then a fresh
    // start, not a loss, and what held the mirror before is over.
    if (m_mappingLoader.journalRowsRead() == 0) {
        m_refilling = true;
        if (m_folderTrouble || !m_heldDeletions.isEmpty()) {
            m_folderTrouble.reset();
            m_heldDeletions.clear();
            m_heldPaths.clear();
            saveHolds();
            applyPause();
        }
    }
    if (!m_heldDeletions.isEmpty()) {
        m_heldItemCount = mappedItemsUnder(m_heldDeletions);
        publishPauseState();
    }
    co_await snapshotPull();
    if (!current || !m_localRescanPending)
        co_return;
    m_localRescanPending = false;
    co_await rescanLocal();
}

QCoro::Task<> RealLocalSyncEngine::loadMappingFile()
{
    if (!m_driveId)
        co_return;
    const QString driveId = *m_driveId;
    try {
        m_mappingStore = m_deps.mappingStores(driveId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "chargement du fichier de mapping en echec:" << error.what();
        co_return;
    }
    co_await m_mappingLoader.loadFile(driveId, *m_mappingStore);
}

QCoro::Task<> RealLocalSyncEngine::fillMappingFromJournal()
{
    if (!m_driveId)
        co_return;
    const QString driveId = *m_driveId;
    MirrorMappingLoader::StillWanted stillWanted = [current = m_driveRun.watch()] { return current.alive(); };
    co_await m_mappingLoader.fillFromJournal(driveId, std::move(stillWanted));
}

QCoro::Task<> RealLocalSyncEngine::runPull(LifetimeGuard::Watch alive, RealLocalSyncEngine* engine)
{
    if (alive)
        co_await engine->snapshotPull();
}

QCoro::Task<> RealLocalSyncEngine::snapshotPull()
{
    if (!m_running || m_paused || !m_driveId || !m_rootItemId)
        co_return;
    // A folder gone or emptied is not the user deleting the drive: nothing is compared,
    // downloaded or sent until the user says what became of it.
    if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder()) {
        enterFolderTrouble(*trouble);
        co_return;
    }
    if (!holdSyncFolder())
        co_return;
    // The folder as it passed the checks above: the one mirrored, or the first one of a
    // profile that did not keep it, or one that holds nothing of the mirror yet.
    rememberSyncFolder();
    // One pull at a time: one asked for meanwhile is dropped, and what it was asked for
    // waits for the next pull.
    if (m_pullUnderWay)
        co_return;
    m_pullUnderWay = true;
    // A row lost to a failed write is written again before the pull compares the journal
    // with the disk.
    m_journalQueue.retryFailedUpserts([this](const QString& driveId, const QString& path, const QString& itemId) {
        return driveId == m_driveId && m_state.mapping.itemAt(path) == itemId;
    });
    const quint64 pullNumber = ++m_state.pullsStarted;
    Q_EMIT statusChanged(LocalSyncStatus::downloading);
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const LifetimeGuard::Watch sameDrive = m_driveRun.watch();
    const MirrorPathGuard guard(m_deps.rules, m_syncRoot);
    // Taken even when nothing needs it, so that it is not kept for a later pull: by then
    // the mirror's own writes and moves have changed the folder.
    std::optional<LocalTreeListing> listing = m_watcher.takeListing();
    // The watcher's listing spares the look for unsent files after this pull a walk of
    // the whole folder: taken before the pull moves anything, with the watcher's reports
    // since. A listing made while a pull ran may predate that pull's moves.
    const bool listingForUnsent = listing && !m_listingBesidePull && !m_state.unmapped.coversFolder()
        && m_deps.rules.equals(listing->root(), m_syncRoot);
    SnapshotPull pull({
        .state = m_state,
        .remote = m_deps.remote,
        .cache = m_deps.cache,
        .journal = m_journalQueue,
        .downloader = m_downloader,
        .guard = guard,
        .rules = m_deps.rules,
        .clock = m_deps.clock,
        .driveId = *m_driveId,
        .rootItemId = *m_rootItemId,
        .stillWanted = [sameDrive] { return sameDrive.alive(); },
        .saveMapping = [this] { saveMapping(); },
        .keptAside = [this](const QString& path) { keepAside(path); },
        .localChangeWaiting = [this](const QString& path) { return liveChangeAround(path); },
    });
    MirrorReconciliation reconciliation({
        .state = m_state,
        .journal = m_journalQueue,
        .journalStore = m_deps.journal,
        .cache = m_deps.cache,
        .pipeline = m_pipeline,
        .deleteGuard = m_deleteGuard,
        .guard = guard,
        .rules = m_deps.rules,
        .hasher = m_downloader.hasher(),
        .driveId = *m_driveId,
        .syncRoot = m_syncRoot,
        .running = [this, sameDrive] { return sameDrive && m_running; },
        .saveMapping = [this] { saveMapping(); },
        .liveChangeAround = [this](const QString& path) { return liveChangeAround(path); },
        .watchListing = listing ? &*listing : nullptr,
        .listingForUnsent = listingForUnsent,
    });
    bool failed = false;
    try {
        const int reconciled = co_await reconciliation.journalPass();
        Q_UNUSED(reconciled);
        if (!sameDrive)
            throw PullAbandoned();
        // Not visited by the journal pass (no row to compare with): visited here.
        if (listingForUnsent && !m_state.unmapped.coversFolder())
            m_state.unmapped.takeListing(*listing, m_state.mapping);
        listing.reset();
        const QList<QString> mappedPaths = m_state.mapping.paths();
        QSet<QString> mappedAtStart(mappedPaths.cbegin(), mappedPaths.cend());
        const SnapshotPull::Counts counts = co_await pull.run();
        Q_UNUSED(counts);
        QCoro::Task<int> removal = reconciliation.removalPass(pull.seen(), std::move(mappedAtStart));
        const int removed = co_await std::move(removal);
        Q_UNUSED(removed);
    } catch (const PullAbandoned&) {
        qCInfo(lcLocalSync) << "pull abandonne";
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "pull en echec:" << error.what();
        failed = true;
    }
    if (!alive)
        co_return;
    const bool current = sameDrive.alive();
    if (current)
        m_diskSpace.afterPull(pull.diskShortfall(), failed);
    // Files left out for want of space leave the folder behind the service, as a failed
    // pull does.
    m_lastPullFailed = failed || m_diskSpace.waiting();
    if (!failed)
        m_state.forgetDeletionsSeenBy(pullNumber);
    if (!failed && current && m_running && !m_paused)
        announceUnmappedLocal();
    // Files whose download was cut are still missing: the status must not read as up to
    // date until a later pull (the poll's, or a cycle's) brings them.
    if (current)
        m_downloadsLeft = pull.cutDownloads();
    m_pullUnderWay = false;
    Q_EMIT statusChanged(m_lastPullFailed ? LocalSyncStatus::error : LocalSyncStatus::synced);
    if (current)
        m_refilling = false;
}

std::optional<qint64> RealLocalSyncEngine::diskSpaceNeeded() const
{
    return m_diskSpace.neededBytes();
}

} // namespace korvane

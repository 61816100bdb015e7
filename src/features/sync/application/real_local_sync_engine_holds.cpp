#include "features/sync/application/real_local_sync_engine.h"

// What keeps the mirror from acting: the user's pause and the maintenance holds, a sync
// folder gone or emptied, and local deletions held for the user's answer.
#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/drives/domain/drive.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/domain/conflict_copy_name.h"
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

QCoro::Task<> RealLocalSyncEngine::pause()
{
    if (!m_running)
        co_return;
    ++m_maintenanceHolds;
    applyPause();
}

QCoro::Task<> RealLocalSyncEngine::resume()
{
    if (!m_running || m_maintenanceHolds == 0)
        co_return;
    --m_maintenanceHolds;
    applyPause();
}

void RealLocalSyncEngine::setUserPaused(bool paused)
{
    m_userPaused = paused;
    applyPause();
}

void RealLocalSyncEngine::applyPause()
{
    const bool wanted = m_userPaused || m_maintenanceHolds > 0 || m_folderTrouble.has_value();
    if (!m_running) {
        m_paused = m_userPaused;
    } else if (wanted && !m_paused) {
        stopPolling();
        stopWatching();
        m_paused = true;
        // A hold often comes before the data folder is emptied or the process ends (a
        // purge, an unlinking, the user's pause before a shutdown): the mappings are on
        // disk before it.
        if (m_mappingStore)
            m_mappingStore->flush();
    } else if (!wanted && m_paused) {
        m_syncRoot = m_deps.folders.currentPath();
        if (!m_syncRoot.isEmpty())
            startWatching();
        m_paused = false;
        startPolling();
    }
    publishPauseState();
}

MirrorPauseState RealLocalSyncEngine::pauseState() const
{
    MirrorPauseState state;
    state.userPaused = m_userPaused;
    state.folderTrouble = m_folderTrouble;
    if (!m_heldDeletions.isEmpty())
        state.heldDeletionCount = m_heldItemCount > 0 ? m_heldItemCount : int(m_heldDeletions.size());
    state.syncFolder = m_syncRoot.isEmpty() ? m_deps.folders.currentPath() : m_syncRoot;
    return state;
}

void RealLocalSyncEngine::publishPauseState()
{
    const MirrorPauseState state = pauseState();
    if (m_publishedPause == state)
        return;
    m_publishedPause = state;
    Q_EMIT pauseStateChanged(state);
}

std::optional<SyncFolderTrouble> RealLocalSyncEngine::checkSyncFolder(bool otherFolderTaken) const
{
    if (m_syncRoot.isEmpty())
        return std::nullopt;
    const QFileInfo root(m_syncRoot);
    if (!root.exists() && !root.isSymLink())
        return SyncFolderTrouble::missing;
    if (!root.isDir())
        return SyncFolderTrouble::notFolder;
    // Downloading the drive again into an emptied folder starts from nothing on disk.
    if (m_refilling)
        return std::nullopt;
    // The folder mirrored was deleted and another made under its path (while the engine
    // was stopped, or faster than the watcher told): the mirror's files are missing from
    // the new one, never deleted by the user, however few they are.
    if (!otherFolderTaken && folderReplaced())
        return SyncFolderTrouble::missing;
    if (m_state.mapping.size() <= heldDeletionThreshold)
        return std::nullopt;
    // Emptied: nothing left in it (what the watcher ignores aside), while the mapping
    // holds more than a small deletion would take. A folder whose entries were all renamed
    // or moved still holds them under their new names, and is not emptied.
    const QFileInfoList entries
        = QDir(m_syncRoot).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!PackageFileWatcher::isExcludedPath(entry.fileName()))
            return std::nullopt;
    }
    int mappedBelow = 0;
    for (const QString& path : m_state.mapping.paths()) {
        if (!m_deps.rules.equals(path, m_syncRoot) && isInsideSyncFolder(path))
            ++mappedBelow;
    }
    return mappedBelow > heldDeletionThreshold ? std::optional<SyncFolderTrouble>(SyncFolderTrouble::emptied)
                                               : std::nullopt;
}

bool RealLocalSyncEngine::folderReplaced() const
{
    if (!m_mirroredFolder)
        return false;
    const std::optional<SyncFolderIdentity> now = SyncFolderIdentity::of(m_syncRoot);
    if (!now || now->isSameFolderAs(*m_mirroredFolder))
        return false;
    // With nothing mapped there, no file of the mirror can be missing from it.
    for (const QString& path : m_state.mapping.paths()) {
        if (!m_deps.rules.equals(path, m_syncRoot) && isInsideSyncFolder(path))
            return true;
    }
    return false;
}

void RealLocalSyncEngine::rememberSyncFolder()
{
    const std::optional<SyncFolderIdentity> now = SyncFolderIdentity::of(m_syncRoot);
    if (!now || now == m_mirroredFolder)
        return;
    if (m_mirroredFolder && now->isSameFolderAs(*m_mirroredFolder))
        // Kept up to date, so that the identity compared next is the folder's current one.
        qCInfo(lcLocalSync) << "dossier de synchronisation sur un autre numero de peripherique:" << m_syncRoot;
    else if (m_mirroredFolder)
        qCInfo(lcLocalSync) << "dossier de synchronisation pris comme celui du miroir:" << m_syncRoot;
    m_mirroredFolder = now;
    if (!m_mappingStore)
        return;
    m_mappingStore->setFolderIdentity(m_mirroredFolder);
    // An empty mapping protects nothing yet: the identity goes with the first item the
    // pull maps, and the file's readers never meet an empty mapping written ahead of it.
    if (!m_state.mapping.isEmpty())
        saveMapping();
}

void RealLocalSyncEngine::takeMirroredFolder()
{
    if (!m_mappingStore)
        return;
    // An answer of the user given while the file was read names the folder already.
    if (m_mirroredFolder)
        m_mappingStore->setFolderIdentity(m_mirroredFolder);
    else
        m_mirroredFolder = m_mappingStore->folderIdentity();
}

void RealLocalSyncEngine::enterFolderTrouble(SyncFolderTrouble trouble)
{
    if (!m_running || !m_driveId || m_folderTrouble == trouble)
        return;
    qCWarning(lcLocalSync) << "dossier de synchronisation inutilisable, miroir en pause:"
                           << syncFolderTroubleName(trouble) << m_syncRoot;
    m_folderTrouble = trouble;
    // A lock on a folder gone from its path guards nothing; the folder that comes back
    // there is locked anew before anything runs on it.
    if (trouble != SyncFolderTrouble::emptied)
        m_folderLock.reset();
    // What waits (deletions above all) is dropped unsent; the folder, once back, is
    // compared with the journal again.
    m_pipeline.clear();
    m_localRescanPending = false;
    saveHolds();
    applyPause();
}

int RealLocalSyncEngine::mappedItemsUnder(const QList<LocalChange>& changes) const
{
    QSet<QString> roots;
    for (const LocalChange& change : changes)
        roots.insert(change.path);
    int count = 0;
    for (const QString& path : m_state.mapping.paths()) {
        if (anyUpToRoot(path, [&roots](const QString& at) { return roots.contains(at); }))
            ++count;
    }
    return count;
}

void RealLocalSyncEngine::weighDeletions(const QList<LocalChange>& batch)
{
    if (!m_running || m_folderTrouble)
        return;
    if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder()) {
        enterFolderTrouble(*trouble);
        return;
    }
    // What the browser deleted on the service is gone there already: never asked about.
    QList<LocalChange> weighed;
    QList<LocalChange> deletedThere;
    for (const LocalChange& change : batch) {
        if (m_removedForService.remove(change.path))
            deletedThere.append(change);
        else
            weighed.append(change);
    }
    m_pipeline.sendDeletions(deletedThere);
    const int items = mappedItemsUnder(weighed);
    if (items > heldDeletionThreshold) {
        qCWarning(lcLocalSync) << "suppressions locales en masse retenues jusqu'a la reponse de l'utilisateur:"
                               << items;
        QList<LocalChange> held = m_heldDeletions;
        for (const LocalChange& change : std::as_const(weighed)) {
            if (!isHeld(change.path))
                held.append(change);
        }
        setHeldDeletions(std::move(held));
        return;
    }
    m_pipeline.sendDeletions(weighed);
}

void RealLocalSyncEngine::localCopyDeletedForService(const QString& path)
{
    if (!m_running || !isInsideSyncFolder(path))
        return;
    // Bounded: a removal the watcher never reported leaves its path here.
    if (m_removedForService.size() > 10000)
        m_removedForService.clear();
    m_removedForService.insert(path);
}

void RealLocalSyncEngine::setHeldDeletions(QList<LocalChange> held)
{
    m_heldDeletions = std::move(held);
    m_heldPaths.clear();
    for (const LocalChange& change : std::as_const(m_heldDeletions))
        m_heldPaths.insert(change.path);
    m_heldItemCount = mappedItemsUnder(m_heldDeletions);
    saveHolds();
    publishPauseState();
}

void RealLocalSyncEngine::confirmHeldDeletions()
{
    if (!m_running || !m_driveId || m_heldDeletions.isEmpty())
        return;
    if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder()) {
        enterFolderTrouble(*trouble);
        return;
    }
    // A file put back meanwhile is the user's again, not a deletion; an entry of the
    // other kind (a folder replaced by a file of its name) is not the item put back.
    QList<LocalChange> deletions;
    for (const LocalChange& change : std::as_const(m_heldDeletions)) {
        const QFileInfo info(change.path);
        const bool otherKind = info.exists() && !info.isSymLink() && info.isDir() != change.isDirectory;
        if ((!info.exists() && !info.isSymLink()) || otherKind)
            deletions.append(change);
        // Sent as new once the item it stood in for is gone.
        if (otherKind)
            m_lostPaths = true;
    }
    setHeldDeletions({});
    m_pipeline.sendDeletions(deletions);
}

QCoro::Task<> RealLocalSyncEngine::restoreHeldDeletions()
{
    if (!m_running || m_heldDeletions.isEmpty())
        co_return;
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const QList<LocalChange> held = m_heldDeletions;
    // Still mapped and still on the service: the next pull writes them back.
    setHeldDeletions({});
    // A folder replaced by a file of its name (or a file by a folder) cannot come back
    // while the new entry stands at its path, and every pull would take the item for
    // replaced, and hold its deletion, again: the user's entry makes way.
    for (const LocalChange& change : held) {
        const QFileInfo now(change.path);
        if (!now.exists() || now.isSymLink() || now.isDir() == change.isDirectory)
            continue;
        QCoro::Task<> moving = moveReplacementAside(change.path);
        co_await std::move(moving);
        if (!alive || !m_running)
            co_return;
    }
    co_await snapshotPull();
}

QCoro::Task<> RealLocalSyncEngine::moveReplacementAside(QString path)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const PathRules& rules = m_deps.rules;
    const bool folder = QFileInfo(path).isDir();
    std::optional<QString> aside;
    if (!folder) {
        FileHasher& hasher = m_downloader.hasher();
        const FileDigest digest = co_await hasher.sha256(path);
        if (!alive || !m_running)
            co_return;
        if (digest.sha256)
            aside = ConflictCopyName::forPath(rules, path, *digest.sha256);
    }
    const auto taken = [](const QString& at) { return QFileInfo::exists(at) || QFileInfo(at).isSymLink(); };
    for (int number = 2; (!aside || taken(*aside)) && number < 1000; ++number)
        aside = path + QStringLiteral(" (%1)").arg(number);
    if (!aside || taken(*aside) || !mayRemoveLocal(path) || !isInsideSyncFolder(*aside)) {
        qCWarning(lcLocalSync) << "element remplacant non mis a cote:" << path;
        co_return;
    }
    m_state.echo.hold(path);
    m_state.echo.hold(*aside);
    const bool moved = QDir().rename(path, *aside);
    m_state.echo.release(path);
    if (!moved) {
        m_state.echo.release(*aside);
        qCWarning(lcLocalSync) << "element remplacant non mis a cote:" << path;
        co_return;
    }
    qCInfo(lcLocalSync) << "element remplacant mis a cote pour la restauration:" << path << "->" << *aside;
    // Not the item's: nothing stands for it on the service yet.
    m_state.echo.remove(*aside);
    m_pipeline.handle(LocalChange { LocalChangeType::created, *aside, folder });
}

QCoro::Task<bool> RealLocalSyncEngine::lookForSyncFolderAgain()
{
    if (!m_running || !m_folderTrouble)
        co_return m_running && !m_folderTrouble;
    // The user says the folder at the path is the sync folder, be it another one made
    // there: the mirror fills it again, and from now on follows it.
    if (const std::optional<SyncFolderTrouble> trouble = checkSyncFolder(true)) {
        if (trouble != m_folderTrouble) {
            m_folderTrouble = trouble;
            saveHolds();
            publishPauseState();
        }
        co_return false;
    }
    m_folderTrouble.reset();
    saveHolds();
    rememberSyncFolder();
    // What happened to the folder while it was held is seen only by a walk.
    m_state.unmapped.forgetAll();
    // The folder back may be another one under the same path, which another engine may
    // have locked meanwhile: then this one stays off it, nothing watched nor pulled.
    holdSyncFolder();
    applyPause();
    if (!m_paused)
        co_await snapshotPull();
    co_return true;
}

QCoro::Task<bool> RealLocalSyncEngine::downloadDriveAgain()
{
    if (!m_running || !m_driveId || m_syncRoot.isEmpty())
        co_return false;
    const QFileInfo root(m_syncRoot);
    if ((root.exists() || root.isSymLink()) && !root.isDir())
        co_return false;
    if (!root.exists() && !QDir().mkpath(m_syncRoot))
        co_return false;
    // The drive comes back whole: deletions held meanwhile are dropped with the rest.
    m_heldDeletions.clear();
    m_heldPaths.clear();
    m_heldItemCount = 0;
    m_folderTrouble.reset();
    saveHolds();
    m_refilling = true;
    rememberSyncFolder();
    m_state.unmapped.forgetAll();
    holdSyncFolder();
    applyPause();
    if (!m_paused)
        co_await snapshotPull();
    co_return true;
}

void RealLocalSyncEngine::loadHolds()
{
    if (!m_holdStore || !m_driveId)
        return;
    const MirrorHoldStore::Record record = m_holdStore->load(*m_driveId);
    m_folderTrouble = record.folderTrouble;
    m_heldDeletions = record.heldDeletions;
    m_heldPaths.clear();
    for (const LocalChange& change : std::as_const(m_heldDeletions))
        m_heldPaths.insert(change.path);
    m_heldItemCount = 0;
}

void RealLocalSyncEngine::saveHolds()
{
    if (!m_holdStore || !m_driveId)
        return;
    if (!m_holdStore->save(*m_driveId, { m_folderTrouble, m_heldDeletions }))
        qCWarning(lcLocalSync) << "etat de retenue du miroir non enregistre";
}

} // namespace korvane

#include "features/sync/application/mirror_reconciliation.h"

#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/local_change_pipeline.h"
#include "features/sync/application/mass_deletion_guard.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/application/unsynced_edits_guard.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/conflict_copy_name.h"
#include "features/sync/domain/local_change.h"
#include "features/sync/domain/mirror_reconciler.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/drive_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

MirrorReconciliation::MirrorReconciliation(Context context)
    : m_context(std::move(context))
{
}

QCoro::Task<int> MirrorReconciliation::journalPass()
{
    const QString driveId = m_context.driveId;
    std::vector<LocalMirrorRow> rows;
    try {
        rows = co_await m_context.journalStore.allForDrive(driveId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "lecture du journal du miroir en echec:" << error.what();
        co_return 0;
    }
    if (rows.empty())
        co_return 0;
    followMappedMoves(rows);
    const int renames = co_await detectOfflineRenames(rows);
    if (renames > 0) {
        try {
            rows = co_await m_context.journalStore.allForDrive(driveId);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "relecture du journal du miroir en echec:" << error.what();
            co_return renames;
        }
    }
    int acted = 0;
    MirrorState& state = m_context.state;
    for (const LocalMirrorRow& row : rows) {
        if (!m_context.running())
            break;
        if (state.echo.contains(row.localPath))
            continue;
        const bool folderRow = row.itemType == QLatin1String("folder");
        if (!folderRow && !m_context.guard.allows(row.localPath)) {
            qCWarning(lcLocalSync) << "entree de journal hors du dossier de synchronisation ignoree:" << row.localPath;
            continue;
        }
        const std::optional<LocalTreeEntry> file = folderRow ? std::nullopt : LocalTreeScanner::statFile(row.localPath);
        // A folder replaced by a file of its name (or a file by a folder) while nobody
        // watched: the path still stands for the old item, and the new entry would never
        // be sent. A folder row costs one look at the disk; a file row only when its file
        // is gone.
        if (folderRow || !file) {
            QCoro::Task<bool> replacing = replacedByOtherKind(row);
            const bool replaced = co_await std::move(replacing);
            if (!m_context.running())
                break;
            if (replaced) {
                m_context.pipeline.handleReplaced(row.localPath, folderRow);
                ++acted;
                continue;
            }
        }
        if (folderRow)
            continue;
        std::optional<DriveItem> cached;
        try {
            cached = co_await m_context.cache.cachedItem(row.itemId);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "element en cache illisible:" << row.itemId << error.what();
            continue;
        }
        std::optional<LocalFileState> local;
        if (file)
            local = LocalFileState { file->size, file->mtimeMs };
        std::optional<RemoteItemState> remote;
        if (cached)
            remote = RemoteItemState { cached->contentHash };
        const JournalBaseline baseline { row.localSize, row.localMtimeMs, row.serverContentHash, row.baselineVerified };
        const ReconcileDecision decision = MirrorReconciler::decide(local, baseline, remote);
        switch (decision.action) {
        case ReconcileAction::none:
            break;
        case ReconcileAction::uploadLocalChange: {
            qCInfo(lcLocalSync) << decision.toString() << row.localPath;
            QCoro::Task<bool> looking = editAlreadyGoing(row.itemId, cached ? cached->contentHash : std::nullopt);
            const bool going = co_await std::move(looking);
            if (!m_context.running())
                co_return acted;
            if (going) {
                qCInfo(lcLocalSync) << "modification deja en file d'envoi:" << row.localPath;
                break;
            }
            const LocalChange edited { LocalChangeType::modified, row.localPath, false };
            co_await m_context.pipeline.updateInPlace(edited, row.itemId);
            // The file is in step only once its edit waits in the outbox. Sent as a new
            // file instead (the item gone from the service), left for the next pass, or
            // refused: recorded as in step, a failed send would leave the edit looking
            // like the service's version, and the removal of its folder would take it.
            QCoro::Task<bool> asking = UnsyncedEditsGuard::editWaits(m_context.cache, row.itemId);
            const bool waiting = co_await std::move(asking);
            if (waiting)
                m_context.journal.upsert(driveId, row.localPath, row.itemId, row.serverContentHash);
            ++acted;
            break;
        }
        case ReconcileAction::dropStaleJournal:
            m_context.journal.forget(driveId, row.localPath);
            ++acted;
            break;
        case ReconcileAction::adoptBaseline: {
            const std::optional<QString> hash
                = cached && cached->contentHash ? cached->contentHash : row.serverContentHash;
            m_context.journal.upsert(driveId, row.localPath, row.itemId, hash);
            ++acted;
            break;
        }
        case ReconcileAction::conflict:
            qCInfo(lcLocalSync) << decision.toString() << row.localPath;
            // A change of the file under way (an edit settling, an upload just answered
            // whose item the cache does not hold yet) is the pipeline's: it asks the
            // service whether the item is still there and sends the bytes as its update
            // or as a new file. Set aside here, they would become a conflict of the user
            // with the user's own file.
            if (m_context.liveChangeAround(row.localPath)) {
                qCInfo(lcLocalSync) << "modification locale en cours, laissee a son envoi:" << row.localPath;
                break;
            }
            {
                QCoro::Task<> keeping
                    = keepLocalVersion(row.localPath, row.itemId, cached ? cached->contentHash : std::nullopt);
                co_await std::move(keeping);
                if (!m_context.running())
                    co_return acted;
                break;
            }
        case ReconcileAction::downloadRemote:
        case ReconcileAction::deleteLocalCopy:
        case ReconcileAction::propagateLocalDelete:
            qCInfo(lcLocalSync) << decision.toString() << row.localPath;
            break;
        }
    }
    co_return acted;
}

QCoro::Task<bool> MirrorReconciliation::editAlreadyGoing(QString itemId, std::optional<QString> seenHash)
{
    // Seen by the watcher already (an edit made offline while the engine ran): its update
    // waits for the service or is being sent, and reads the file as it is; a second would
    // send the same bytes again. A write after that one read the file is the watcher's,
    // or the next pass's once the push has written the journal.
    QCoro::Task<bool> asking = UnsyncedEditsGuard::contentUpdateWaits(m_context.cache, itemId);
    const bool waiting = co_await std::move(asking);
    if (waiting)
        co_return true;
    // Pushed since this pass read the item: the journal rows it read are behind the push,
    // and the next pass decides from the version it left. An item gone meanwhile is the
    // update's to find out (it sends the edit as a new file).
    std::optional<DriveItem> now;
    try {
        QCoro::Task<std::optional<DriveItem>> reading = m_context.cache.cachedItem(itemId);
        now = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << itemId << error.what();
        co_return false;
    }
    co_return now && now->contentHash != seenHash;
}

QCoro::Task<bool> MirrorReconciliation::replacedByOtherKind(LocalMirrorRow row)
{
    const bool wasFolder = row.itemType == QLatin1String("folder");
    const QFileInfo now(row.localPath);
    if (!now.exists() || now.isSymLink() || now.isDir() == wasFolder || (!now.isDir() && !now.isFile()))
        co_return false;
    if (m_context.state.mapping.itemAt(row.localPath) != row.itemId || !m_context.guard.allows(row.localPath)
        || m_context.liveChangeAround(row.localPath))
        co_return false;
    // The cache, when it knows the item, has the last word on its kind.
    std::optional<DriveItem> cached;
    try {
        QCoro::Task<std::optional<DriveItem>> reading = m_context.cache.cachedItem(row.itemId);
        cached = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << row.itemId << error.what();
        co_return false;
    }
    co_return !cached || cached->isFolder() == wasFolder;
}

void MirrorReconciliation::followMappedMoves(std::vector<LocalMirrorRow>& rows)
{
    const PathItemMap& mapping = m_context.state.mapping;
    QSet<QString> rowPaths;
    QSet<QString> strayItems;
    for (const LocalMirrorRow& row : rows) {
        rowPaths.insert(row.localPath);
        if (!mapping.contains(row.localPath))
            strayItems.insert(row.itemId);
    }
    if (strayItems.isEmpty())
        return;
    QHash<QString, QStringList> unjournaledPaths; // item id -> mapped paths without a row
    for (const auto& [path, itemId] : mapping.entries()) {
        if (strayItems.contains(itemId) && !rowPaths.contains(path) && QFileInfo::exists(path))
            unjournaledPaths[itemId].append(path);
    }
    for (LocalMirrorRow& row : rows) {
        const QStringList candidates = unjournaledPaths.value(row.itemId);
        if (mapping.contains(row.localPath) || candidates.size() != 1)
            continue;
        qCInfo(lcLocalSync) << "entree de journal deplacee comme sa correspondance:" << row.localPath << "->"
                            << candidates.first();
        m_context.journal.rekey(m_context.driveId, row.localPath, candidates.first());
        row.localPath = candidates.first();
        unjournaledPaths.remove(row.itemId);
    }
}

QCoro::Task<> MirrorReconciliation::keepLocalVersion(QString path, QString itemId, std::optional<QString> serverHash)
{
    const FileDigest digest = co_await m_context.hasher.sha256(path);
    if (!digest.sha256 || !m_context.running())
        co_return;
    // The file already holds the service's version (this client's own push, whose record
    // here a crash cut short): both sides agree, and that version is the base from now on.
    if (serverHash && FileHasher::sameSha256(*digest.sha256, *serverHash)) {
        qCInfo(lcLocalSync) << "deja identique au service, pas de conflit:" << path;
        m_context.journal.upsert(m_context.driveId, path, itemId, serverHash);
        co_return;
    }
    const std::optional<QString> hash = digest.sha256;
    const std::optional<QString> aside = ConflictCopyName::forPath(m_context.rules, path, *hash);
    if (!aside || QFileInfo::exists(*aside) || QFileInfo(*aside).isSymLink() || !m_context.guard.allowsRemoval(path)) {
        qCWarning(lcLocalSync) << "copie de conflit locale impossible:" << path;
        co_return;
    }
    MirrorState& state = m_context.state;
    state.echo.hold(path);
    state.echo.hold(*aside);
    const bool moved = QFile::rename(path, *aside);
    state.echo.release(path);
    if (!moved) {
        qCWarning(lcLocalSync) << "version locale non mise a cote:" << path;
        state.echo.release(*aside);
        co_return;
    }
    state.echo.vacated(path);
    // The copy holds the only record of this side's edits: it goes to the service now.
    // Left to the look for unmapped files after the pull, it would still be in the echo
    // grace then, and nothing would look again while nothing else changed.
    state.echo.remove(*aside);
    m_context.pipeline.handle(LocalChange { LocalChangeType::created, *aside, false });
}

QCoro::Task<int> MirrorReconciliation::detectOfflineRenames(std::vector<LocalMirrorRow> rows)
{
    const QString root = m_context.syncRoot;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        co_return 0;
    QSet<QString> journalPaths;
    for (const LocalMirrorRow& row : rows)
        journalPaths.insert(row.localPath);
    QStringList candidates;
    const LocalTreeListing* listing = m_context.watchListing;
    const bool fromListing = listing && m_context.rules.equals(listing->root(), root);
    const bool forUnsent = fromListing && m_context.listingForUnsent;
    MirrorState& state = m_context.state;
    // The mapping first: most entries are mapped, and one look-up each is most of the visit.
    const auto unmapped = [&state](const LocalTreeEntry& entry) { return !state.mapping.contains(entry.path); };
    // An entry no item stands for.
    const LocalTreeScanner::Visitor consider = [&](const LocalTreeEntry& entry) {
        if (forUnsent)
            state.unmapped.add(entry.path);
        if (entry.isDirectory || journalPaths.contains(entry.path))
            return;
        const std::optional<QString> relative = m_context.rules.relativePath(entry.path, root);
        if (PackageFileWatcher::isExcludedPath(relative.value_or(entry.path))
            || MirrorDownloader::isPartialName(m_context.rules.fileName(entry.path)))
            return;
        candidates.append(entry.path);
    };
    // A file listed then gone is passed over below, where every candidate is looked at
    // again; one made since was reported by the watcher and is the pipeline's.
    bool listed = true;
    if (fromListing) {
        // Nothing changes the mapping while the listing is filtered.
        // Folders that cannot be read are looked at again by the look for unsent files.
        listing->visitWhere(
            forUnsent ? unmappedOrUnreadableEntries(state.mapping) : unmappedEntries(state.mapping), consider);
    } else {
        listed = LocalTreeScanner::scan(root, LocalTreeScanner::Detail::kinds, [&](const LocalTreeEntry& entry) {
            if (unmapped(entry) || (forUnsent && entry.isDirectory && !readableHere(entry.path, true)))
                consider(entry);
        });
    }
    if (forUnsent)
        state.unmapped.coverFolderFromListing();
    if (!listed) {
        qCWarning(lcLocalSync) << "dossier de synchronisation illisible:" << root;
        co_return 0;
    }
    int renames = 0;
    for (const QString& candidate : candidates) {
        if (!m_context.running())
            co_return renames;
        const std::optional<LocalTreeEntry> file = LocalTreeScanner::statFile(candidate);
        if (m_context.state.echo.contains(candidate) || !file || m_context.liveChangeAround(candidate))
            continue;
        std::vector<LocalMirrorRow> matches;
        try {
            matches = co_await m_context.journalStore.findByFingerprint(m_context.driveId, file->size, file->mtimeMs);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "recherche par empreinte en echec:" << candidate << error.what();
            continue;
        }
        std::vector<LocalMirrorRow> kept;
        for (const LocalMirrorRow& row : matches) {
            if (MirrorReconciler::confirmRename(
                    candidate, row.localPath, row.itemType, LocalTreeScanner::statFile(row.localPath).has_value()))
                kept.push_back(row);
        }
        // Looked at after the match was read: a change may have come in meanwhile.
        if (kept.size() != 1 || !mayBeOfflineMoveOf(candidate, kept.front()))
            continue;
        qCInfo(lcLocalSync) << "deplacement hors ligne:" << kept.front().localPath << "->" << candidate;
        try {
            const LocalChange created { LocalChangeType::created, candidate, false };
            const LocalMirrorRow moved = kept.front();
            co_await m_context.pipeline.rename(moved.itemId, created, moved.localPath);
            ++renames;
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "deplacement hors ligne en echec:" << candidate << error.what();
        }
    }
    co_return renames;
}

bool MirrorReconciliation::mayBeOfflineMoveOf(const QString& candidate, const LocalMirrorRow& row) const
{
    const PathRules& rules = m_context.rules;
    // A move seen by the watcher (the row's file, or a folder above it, renamed a moment
    // ago) is the pipeline's to send, as one server call for the folder; taken here file
    // by file, the new folder would be made on the service first, and the folder's own
    // rename would then find its name taken.
    if (m_context.liveChangeAround(candidate) || m_context.liveChangeAround(row.localPath)
        || m_context.state.mapping.contains(candidate) || m_context.state.echo.contains(candidate))
        return false;
    // A conflict copy is the local version set aside beside the item, which stays at its
    // own name; the copy is a new file, never the item moved.
    return !ConflictCopyName::isCopyOf(rules.fileName(candidate), rules.fileName(row.localPath));
}

QCoro::Task<int> MirrorReconciliation::removalPass(QSet<QString> seen, QSet<QString> mappedAtStart)
{
    MirrorState& state = m_context.state;
    QList<std::pair<QString, QString>> vanished;
    QStringList vanishedIds;
    int outOfReach = 0;
    for (const auto& [path, itemId] : state.mapping.entries()) {
        if (seen.contains(itemId) || !mappedAtStart.contains(path))
            continue;
        // Not walked because a link now stands for its folder: what the link leads to is
        // not the sync folder's, and its files only look vanished. Their mapping stays,
        // so that the files are known again should the folder come back.
        if (beyondReach(path)) {
            if (outOfReach++ == 0)
                qCWarning(lcLocalSync) << "suppression refusee hors du dossier de synchronisation:" << path;
            continue;
        }
        vanished.append({ path, itemId });
        vanishedIds.append(itemId);
    }
    if (outOfReach > 1)
        qCWarning(lcLocalSync) << "suppressions refusees hors du dossier de synchronisation:" << outOfReach;
    if (!m_context.deleteGuard.admit(vanishedIds, seen.isEmpty()))
        co_return 0;
    QCoro::Task<> retrying = retryCacheDeletions(seen);
    co_await std::move(retrying);
    int deleted = 0;
    for (const std::pair<QString, QString>& entry : vanished) {
        const QString path = entry.first;
        const QString itemId = entry.second;
        if (!m_context.running())
            break;
        // Already dealt with by its folder.
        if (state.mapping.itemAt(path) != itemId)
            continue;
        // The checks await the cache and the journal: a write made meanwhile shows in
        // the file's size or time, looked at again just before the removal.
        const std::optional<LocalTreeEntry> looked = LocalTreeScanner::statFile(path);
        bool kept = co_await UnsyncedEditsGuard::keepsLocalFile(m_context.cache, itemId, path);
        if (!kept && QFileInfo(path).isFile()) {
            const bool changed = co_await changedSinceSync(path);
            kept = changed;
        }
        if (!kept && looked && LocalTreeScanner::statFile(path) != looked) {
            qCInfo(lcLocalSync) << "fichier modifie pendant la verification, conserve:" << path;
            kept = true;
        }
        if (kept) {
            if (QFileInfo(path).isFile())
                sendAsNew(path);
            continue;
        }
        const QFileInfo info(path);
        bool removed = false;
        if (beyondReach(path)) {
            qCWarning(lcLocalSync) << "suppression refusee hors du dossier de synchronisation:" << path;
            continue;
        }
        if (info.isDir() && !info.isSymLink()) {
            removed = co_await removeVanishedFolder(path);
        } else if (info.exists() || info.isSymLink()) {
            state.echo.hold(path);
            removed = QFile::remove(path);
            if (!removed)
                qCWarning(lcLocalSync) << "copie locale non supprimee:" << path;
        }
        deleted += removed ? 1 : 0;
        try {
            co_await m_context.cache.deleteItem(itemId);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "element en cache non supprime:" << itemId << error.what();
            state.cacheDeletionsLeft.insert(itemId);
        }
        // Still there (its folder read-only, a permission refused): it stays the item's, so
        // that the next pull removes it once it can and no look for new files sends it
        // back to the service, as a folder keeps the files it could not remove.
        if (!removed && !info.isDir() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
            state.echo.release(path);
            continue;
        }
        state.mapping.remove(path);
        m_context.journal.forget(m_context.driveId, path);
        state.echo.release(path);
    }
    m_context.saveMapping();
    co_return deleted;
}

void MirrorReconciliation::sendAsNew(const QString& path)
{
    // The item is gone from the service, the edits are not: the file no longer stands
    // for the item and goes to the service as a new one.
    MirrorState& state = m_context.state;
    state.mapping.remove(path);
    state.contentHashes.remove(path);
    m_context.journal.forget(m_context.driveId, path);
    // Not a write of ours to be ignored, whatever the echo still remembers.
    state.echo.remove(path);
    m_context.pipeline.handle(LocalChange { LocalChangeType::created, path, false });
}

QCoro::Task<bool> MirrorReconciliation::changedSinceSync(QString path)
{
    // An edit not yet recorded as one (the file still settling, or written since the
    // last look) is as much the user's as a recorded one: the disk is compared with
    // what the journal saw when the file was last in step with the service.
    if (m_context.pipeline.tracks(path))
        co_return true;
    const std::optional<LocalTreeEntry> file = LocalTreeScanner::statFile(path);
    if (!file)
        co_return false;
    std::optional<LocalMirrorRow> row;
    try {
        row = co_await m_context.journalStore.byPath(m_context.driveId, path);
    } catch (const std::exception& error) {
        // As the edits guard does when the cache cannot be read.
        qCWarning(lcLocalSync) << "journal du miroir illisible:" << path << error.what();
        co_return false;
    }
    // No row to compare with (a move of the file whose journal write still waits in
    // the queue, say): only bytes known to be the service's last version may go.
    if (!row) {
        const auto known = m_context.state.contentHashes.constFind(path);
        if (known != m_context.state.contentHashes.constEnd() && known.value()) {
            const FileDigest digest = co_await m_context.hasher.sha256(path);
            if (digest.sha256 && FileHasher::sameSha256(*digest.sha256, *known.value()))
                co_return false;
        }
        qCInfo(lcLocalSync) << "fichier sans entree de journal, conserve:" << path;
        co_return true;
    }
    const bool changed = row->localSize != file->size || row->localMtimeMs != file->mtimeMs;
    if (changed)
        qCInfo(lcLocalSync) << "fichier modifie depuis sa derniere synchronisation, conserve:" << path;
    co_return changed;
}

QCoro::Task<> MirrorReconciliation::retryCacheDeletions(QSet<QString> seen)
{
    MirrorState& state = m_context.state;
    const QSet<QString> left = state.cacheDeletionsLeft;
    for (const QString& itemId : left) {
        if (seen.contains(itemId)) {
            state.cacheDeletionsLeft.remove(itemId); // back on the server
            continue;
        }
        try {
            QCoro::Task<> deleting = m_context.cache.deleteItem(itemId);
            co_await std::move(deleting);
            state.cacheDeletionsLeft.remove(itemId);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "element en cache toujours non supprime:" << itemId << error.what();
        }
    }
}

bool MirrorReconciliation::beyondReach(const QString& path) const
{
    const QFileInfo info(path);
    return (info.exists() || info.isSymLink()) && !m_context.guard.allowsRemoval(path);
}

QCoro::Task<bool> MirrorReconciliation::removeVanishedFolder(QString path)
{
    MirrorState& state = m_context.state;
    // Files the service does not hold yet (new ones, or edits waiting) keep the folder.
    // The look awaits the cache for each file: what the user makes or writes in the
    // folder meanwhile must survive the removal, so only files seen unchanged since
    // that look go, one by one, and folders only once empty.
    QList<LocalTreeEntry> deletable;
    QStringList keptFiles;
    QStringList folders;
    const std::vector<LocalTreeEntry> entries = LocalTreeScanner::list(path, LocalTreeScanner::Detail::stat);
    for (const LocalTreeEntry& entry : entries) {
        if (entry.isDirectory) {
            folders.append(entry.path);
            continue;
        }
        const std::optional<QString> itemId = state.mapping.itemAt(entry.path);
        bool keep = !itemId;
        if (itemId) {
            const bool guarded = co_await UnsyncedEditsGuard::keepsLocalFile(m_context.cache, *itemId, entry.path);
            keep = guarded;
            if (!keep) {
                const bool changed = co_await changedSinceSync(entry.path);
                keep = changed;
            }
        }
        if (keep)
            keptFiles.append(entry.path);
        else
            deletable.append(entry);
    }
    state.echo.hold(path);
    for (const LocalTreeEntry& entry : std::as_const(deletable)) {
        const std::optional<LocalTreeEntry> now = LocalTreeScanner::statFile(entry.path);
        if (now && *now != entry) {
            keptFiles.append(entry.path);
            continue;
        }
        // A folder below replaced by a link since the listing: its files are not ours.
        if (now && beyondReach(entry.path))
            continue;
        state.echo.hold(entry.path);
        if (!now || QFile::remove(entry.path)) {
            state.mapping.remove(entry.path);
            m_context.journal.forget(m_context.driveId, entry.path);
        }
        state.echo.release(entry.path);
    }
    if (keptFiles.isEmpty()) {
        // Deepest first, so that each is empty when its turn comes; one that is not
        // holds something made meanwhile, which the look for unsent files sends.
        std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        folders.append(path);
        for (const QString& folder : std::as_const(folders))
            QDir().rmdir(folder);
        const QString prefix = path + m_context.rules.separator();
        for (const QString& mapped : state.mapping.paths()) {
            if (mapped.startsWith(prefix))
                state.mapping.remove(mapped);
        }
        const bool removed = !QFileInfo::exists(path);
        if (!removed)
            qCInfo(lcLocalSync) << "dossier disparu du serveur conserve, un fichier y a ete cree entre-temps:" << path;
        co_return removed;
    }
    qCWarning(lcLocalSync) << "dossier disparu du serveur conserve, il contient des fichiers non synchronises:" << path
                           << keptFiles.size();
    for (const QString& file : keptFiles) {
        if (state.mapping.contains(file))
            sendAsNew(file);
    }
    co_return false;
}

} // namespace korvane

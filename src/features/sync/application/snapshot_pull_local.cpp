#include "features/sync/application/snapshot_pull.h"

// What stands on disk for an item before its content is looked at: a folder moved or made,
// a file kept, moved aside or freed for its download.
#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/domain/path_item_map.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

bool SnapshotPull::relocateIfMoved(const DriveItemDto& item, const QString& target)
{
    MirrorState& state = m_context.state;
    const PathRules& rules = m_context.rules;
    QString oldPath;
    for (const QString& candidate : m_pathsByItem.value(item.id)) {
        if (state.mapping.itemAt(candidate) == item.id && !rules.equals(candidate, target)) {
            oldPath = candidate;
            break;
        }
    }
    if (oldPath.isEmpty())
        return true;
    const bool folder = isFolderItem(item);
    const QFileInfo old(oldPath);
    if (folder ? !old.isDir() : !old.isFile()) {
        state.mapping.remove(oldPath);
        state.contentHashes.remove(oldPath);
        state.unverifiedUploads.remove(oldPath);
        return true;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || !m_context.guard.allows(oldPath))
        return true;
    state.echo.hold(oldPath);
    state.echo.hold(target);
    QDir().mkpath(rules.parent(target));
    if (m_context.downloader.fileStepFails(target) || !QDir().rename(oldPath, target)) {
        qCWarning(lcLocalSync) << "deplacement local en echec:" << oldPath << "->" << target;
        state.echo.remove(oldPath);
        state.echo.remove(target);
        return false;
    }
    state.mapping.remove(oldPath);
    state.mapping.set(target, item.id);
    m_context.journal.rekey(m_context.driveId, oldPath, target);
    if (state.contentHashes.contains(oldPath))
        state.contentHashes.insert(target, state.contentHashes.take(oldPath));
    if (state.unverifiedUploads.remove(oldPath))
        state.unverifiedUploads.insert(target);
    if (folder) {
        const QString oldPrefix = oldPath + rules.separator();
        const QString newPrefix = target + rules.separator();
        for (const auto& [path, itemId] : state.mapping.entries()) {
            if (path.startsWith(oldPrefix)) {
                const QString moved = newPrefix + path.mid(oldPrefix.size());
                state.mapping.remove(path);
                state.mapping.set(moved, itemId);
                // Items below are walked next and must find their new place.
                m_pathsByItem[itemId].append(moved);
            }
        }
        for (const QString& path : state.contentHashes.keys()) {
            if (path.startsWith(oldPrefix))
                state.contentHashes.insert(newPrefix + path.mid(oldPrefix.size()), state.contentHashes.take(path));
        }
        for (const QString& path : QSet<QString>(state.unverifiedUploads)) {
            if (path.startsWith(oldPrefix)) {
                state.unverifiedUploads.remove(path);
                state.unverifiedUploads.insert(newPrefix + path.mid(oldPrefix.size()));
            }
        }
        // What no item stands for went with the folder, unseen by the watcher (the move is
        // the mirror's own): the look after the pull finds it there.
        state.followFolderMove(oldPath, target);
    }
    m_context.saveMapping();
    state.echo.release(oldPath);
    state.echo.release(target);
    return true;
}

bool SnapshotPull::ensureLocalFolder(const QString& path, const QString& itemId)
{
    MirrorState& state = m_context.state;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink() && !readableHere(path, true)) {
        // What it holds can be neither seen nor written: nothing below it is taken for
        // gone, and the look for unsent files counts it among what is not synchronised.
        qCInfo(lcLocalSync) << "dossier illisible ici, laisse tel quel:" << path;
        keepPresentBelow(path);
        state.unmapped.add(path);
        return false;
    }
    if (!info.isDir()) {
        if (info.exists() || info.isSymLink()) {
            qCWarning(lcLocalSync) << "un fichier occupe la place d'un dossier, conserve:" << path;
            if (state.mapping.itemAt(path) == itemId && m_context.localChangeWaiting
                && m_context.localChangeWaiting(path)) {
                // The folder's deletion is on its way, weighed with the items below it
                // against the mass-deletion guard: they are not taken for gone meanwhile.
                keepPresentBelow(path);
            }
            return false;
        }
        if (state.mapping.itemAt(path) == itemId && m_context.localChangeWaiting && m_context.localChangeWaiting(path)) {
            // Renamed, moved or deleted here a moment ago: made again, the folder would
            // stand in the way of that change, which the pipeline sends on its own. What
            // lies below is not looked at this time, and not taken for gone either.
            qCInfo(lcLocalSync) << "dossier deplace ou supprime localement, non recree:" << path;
            keepPresentBelow(path);
            return false;
        }
        if (const std::optional<QString> movedTo = mappedPathElsewhere(itemId, path)) {
            // Renamed or moved here, and answered, after this pull listed the parent: made
            // again at its old place, the folder would draw the files of the moved one
            // back into it, and the copies at the new place would go as second copies.
            qCInfo(lcLocalSync) << "dossier deplace ici depuis le listage, non recree:" << path << "->" << *movedTo;
            keepPresentBelow(*movedTo);
            return false;
        }
        state.echo.release(path);
        if (m_context.downloader.fileStepFails(path) || !QDir().mkpath(path)) {
            qCWarning(lcLocalSync) << "creation du dossier en echec:" << path;
            return false;
        }
    }
    state.mapping.set(path, itemId);
    m_context.journal.upsert(m_context.driveId, path, itemId, std::nullopt, true);
    return true;
}

QCoro::Task<bool> SnapshotPull::isCurrentMappedCopy(
    const DriveItemDto& item, const QString& path, EditedAnswer editedAnswer)
{
    MirrorState& state = m_context.state;
    bool edited = editedAnswer.value_or(false);
    if (!editedAnswer) {
        try {
            QCoro::Task<bool> question = m_context.cache.hasUnsyncedLocalEdits(item.id);
            edited = co_await std::move(question);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "etat des modifications locales illisible:" << item.id << error.what();
        }
        checkWanted();
    }
    if (edited) {
        const auto known = state.contentHashes.constFind(path);
        if (!item.contentHash || known == state.contentHashes.constEnd() || sameHash(known.value(), item.contentHash))
            co_return true;
        QCoro::Task<bool> copying = m_conflictCopies.writeConflictCopy(item, path);
        const bool kept = co_await std::move(copying);
        if (!kept)
            co_return true;
        // The edit may have been pushed while the copy was written (or since the folder
        // was listed): the file then holds the pushed bytes, which the service's version
        // replaced, and it waits for nothing. Taken for that version, it would never be
        // brought up to date.
        bool stillWaiting = true;
        try {
            QCoro::Task<bool> question = m_context.cache.hasUnsyncedLocalEdits(item.id);
            stillWaiting = co_await std::move(question);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "etat des modifications locales illisible:" << item.id << error.what();
        }
        checkWanted();
        if (stillWaiting) {
            // The service's version now lies beside the file: the waiting edit may replace
            // it on the service, as it was made against what the copy holds.
            state.contentHashes.insert(path, item.contentHash);
            co_return true;
        }
    }
    const auto known = state.contentHashes.constFind(path);
    const qint64 length = QFileInfo(path).size();
    if (!item.contentHash && length == item.sizeBytes)
        co_return true;
    if (known == state.contentHashes.constEnd() && length == item.sizeBytes) {
        if (!state.unverifiedUploads.contains(path))
            co_return true;
        QCoro::Task<bool> comparing = m_conflictCopies.holdsServerBytes(item, path);
        const bool same = co_await std::move(comparing);
        co_return same;
    }
    if (known != state.contentHashes.constEnd() && sameHash(known.value(), item.contentHash))
        co_return true;
    const std::optional<QString> base
        = known != state.contentHashes.constEnd() ? known.value() : std::optional<QString>();
    const bool replaceable = co_await freeForDownload(item, path, base);
    co_return !replaceable;
}

QCoro::Task<bool> SnapshotPull::freeForDownload(DriveItemDto item, QString path, std::optional<QString> base)
{
    // An edit the change pipeline has not recorded yet (still settling, or made while
    // the mirror's own write was being ignored) exists only in these bytes: the file is
    // replaced only when it holds the version the mirror last wrote or pushed there.
    const std::optional<QString> readHash = co_await m_conflictCopies.readableHash(path);
    if (!readHash)
        co_return false;
    const QString& localHash = *readHash;
    MirrorState& state = m_context.state;
    if (item.contentHash && FileHasher::sameSha256(localHash, *item.contentHash)) {
        state.contentHashes.insert(path, item.contentHash);
        m_context.journal.upsert(m_context.driveId, path, item.id, item.contentHash);
        co_return false;
    }
    if (base && FileHasher::sameSha256(localHash, *base))
        co_return true;
    // No version known to the edit (a file this client just uploaded, whose item the
    // cache does not hold yet) while its change is under way: the pipeline sends it as
    // the item's update, and the outbox keeps any version that update replaces. Set
    // aside here, the user's edit would become a conflict with the user's own upload.
    if (!base && m_context.localChangeWaiting && m_context.localChangeWaiting(path)) {
        qCInfo(lcLocalSync) << "modification locale en cours, fichier laisse a son envoi:" << path;
        co_return false;
    }
    qCInfo(lcLocalSync) << "modification locale non envoyee mise a cote avant telechargement:" << path;
    const bool moved = m_conflictCopies.moveAside(path, localHash);
    co_return moved;
}

QCoro::Task<bool> SnapshotPull::setAsideUnmappedFile(DriveItemDto item, QString path)
{
    const std::optional<QString> readHash = co_await m_conflictCopies.readableHash(path);
    if (!readHash)
        co_return false;
    MirrorState& state = m_context.state;
    const QString& localHash = *readHash;
    // The server's own version already lies there (written before a crash, or copied
    // by the user): take it for the item's copy.
    if (item.contentHash && FileHasher::sameSha256(localHash, *item.contentHash)) {
        state.mapping.set(path, item.id);
        state.contentHashes.insert(path, item.contentHash);
        m_context.journal.upsert(m_context.driveId, path, item.id, item.contentHash);
        co_return false;
    }
    const bool moved = m_conflictCopies.moveAside(path, localHash);
    co_return moved;
}

std::optional<QString> SnapshotPull::mappedPathElsewhere(const QString& itemId, const QString& path) const
{
    for (const QString& mapped : m_context.state.mapping.pathsOf(itemId)) {
        if (!m_context.rules.equals(mapped, path))
            return mapped;
    }
    return std::nullopt;
}

QCoro::Task<bool> SnapshotPull::ensureLocalCopy(DriveItemDto item, QString path, EditedAnswer edited)
{
    MirrorState& state = m_context.state;
    const QFileInfo info(path);
    if (info.isDir() || info.isSymLink()) {
        qCWarning(lcLocalSync) << "un dossier ou un lien occupe la place du fichier, conserve:" << path;
        co_return false;
    }
    if (!info.exists() && m_context.localChangeWaiting && m_context.localChangeWaiting(path)
        && (state.mapping.itemAt(path) == item.id || mappedPathElsewhere(item.id, path))) {
        // Removed here a moment ago: written back, it would stay as a second copy once
        // the move lands, or undo the deletion. The move may have been sent and its
        // answer taken since this pull listed the folder: the item is then mapped at
        // its new place already.
        qCInfo(lcLocalSync) << "suppression ou deplacement local en cours, element non reecrit:" << path;
        co_return false;
    }
    if (info.isFile()) {
        if (state.mapping.itemAt(path) == item.id) {
            QCoro::Task<bool> checking = isCurrentMappedCopy(item, path, edited);
            const bool current = co_await std::move(checking);
            if (current)
                co_return false;
        } else {
            QCoro::Task<bool> settingAside = setAsideUnmappedFile(item, path);
            const bool setAside = co_await std::move(settingAside);
            if (!setAside)
                co_return false;
        }
    }
    const auto failed = state.failedDownloads.constFind(item.id);
    if (failed != state.failedDownloads.constEnd() && sameHash(failed.value(), item.contentHash))
        co_return false;
    // Only a file that holds the version the mirror knows is left in place for the
    // download to replace (any other was set aside above).
    std::optional<QString> replaces;
    if (QFileInfo::exists(path)) {
        const auto known = state.contentHashes.constFind(path);
        if (known != state.contentHashes.constEnd())
            replaces = known.value();
    }
    const bool downloaded = co_await download(item, path, replaces);
    co_return downloaded;
}

} // namespace korvane

#include "features/sync/application/real_local_sync_engine.h"

// What the mirror learns from the service's answers to what it sent: the version a push
// leaves as the base of the next edit, uploads refused as they stand, and the paths the
// mirror maps or cannot materialise.
#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/data/refused_upload_store.h"
#include "features/sync/domain/sync_log.h"

#include <QFileInfo>
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace korvane {

QCoro::Task<> RealLocalSyncEngine::rememberUploadedVersion(QString driveId, QString localPath, QString itemId)
{
    // The folder was just read again: when the item's hash is that of the file's bytes, it
    // is the version later edits of the file are made on. Another client may already have
    // replaced it, with bytes of the same length even: then the next pull decides.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const std::optional<DriveItem> item = co_await m_deps.cache.cachedItem(itemId);
    if (!alive || !m_running || m_driveId != driveId || !item || !item->contentHash
        || m_state.mapping.itemAt(localPath) != itemId || m_state.contentHashes.contains(localPath))
        co_return;
    FileHasher& hasher = m_downloader.hasher();
    const FileDigest digest = co_await hasher.sha256(localPath);
    if (!alive || !m_running || m_driveId != driveId || !digest.sha256
        || !FileHasher::sameSha256(*digest.sha256, *item->contentHash) || m_state.mapping.itemAt(localPath) != itemId
        || m_state.contentHashes.contains(localPath))
        co_return;
    m_state.contentHashes.insert(localPath, item->contentHash);
    m_state.unverifiedUploads.remove(localPath);
    m_journalQueue.upsert(driveId, localPath, itemId, item->contentHash);
}

QCoro::Task<std::optional<QString>> RealLocalSyncEngine::baseHash(QString driveId, QString localPath)
{
    if (!m_running || m_driveId != driveId)
        co_return std::nullopt;
    const auto known = m_state.contentHashes.constFind(localPath);
    if (known != m_state.contentHashes.constEnd())
        co_return known.value();
    // Not written by this process: the journal remembers the version last in step.
    std::optional<LocalMirrorRow> row;
    try {
        row = co_await m_deps.journal.byPath(driveId, localPath);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "journal du miroir illisible:" << localPath << error.what();
    }
    if (!row || !row->serverContentHash || row->serverContentHash->isEmpty() || row->itemType != QLatin1String("file"))
        co_return std::nullopt;
    co_return row->serverContentHash;
}

QString RealLocalSyncEngine::currentPath(QString driveId, QString itemId, QString localPath)
{
    if (!m_running || m_driveId != driveId)
        return localPath;
    if (m_state.mapping.itemAt(localPath) == itemId && QFileInfo(localPath).isFile())
        return localPath;
    const std::optional<LocalFileMapping> now = mappingForItem(itemId);
    return now ? now->localPath : localPath;
}

std::optional<LocalMirrorRecord> RealLocalSyncEngine::contentPushed(
    QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash)
{
    if (!m_running || m_driveId != driveId || !contentHash || m_state.mapping.itemAt(localPath) != itemId)
        return std::nullopt;
    m_state.contentHashes.insert(localPath, contentHash);
    // Written with the outbox entry's end as well: the queue may still hold writes of the
    // path made before the push, and this one comes after them whatever the order.
    const std::optional<std::pair<qint64, qint64>> sent = EchoSet::fingerprintOf(localPath);
    m_journalQueue.upsert(driveId, localPath, itemId, contentHash, false, sent);
    if (!sent)
        return std::nullopt;
    return LocalMirrorRecord { .driveId = driveId,
        .localPath = localPath,
        .itemId = itemId,
        .itemType = QStringLiteral("file"),
        .localSize = sent->first,
        .localMtimeMs = sent->second,
        .serverContentHash = *contentHash };
}

std::optional<LocalMirrorRecord> RealLocalSyncEngine::contentPushedWhileChanged(
    QString driveId, QString localPath, QString itemId, std::optional<QString> contentHash)
{
    if (!m_running || m_driveId != driveId || !contentHash || m_state.mapping.itemAt(localPath) != itemId)
        return std::nullopt;
    // The service's version is this client's own: the next update goes on it without a
    // conflict. The file on disk is not that version: the journal keeps no size and time
    // a file can have, so every look at it takes it for edited until it goes again.
    constexpr std::pair<qint64, qint64> noFileHasIt { -1, -1 };
    m_state.contentHashes.insert(localPath, contentHash);
    m_journalQueue.upsert(driveId, localPath, itemId, contentHash, false, noFileHasIt);
    return LocalMirrorRecord { .driveId = driveId,
        .localPath = localPath,
        .itemId = itemId,
        .itemType = QStringLiteral("file"),
        .localSize = noFileHasIt.first,
        .localMtimeMs = noFileHasIt.second,
        .serverContentHash = *contentHash };
}

std::function<bool()> RealLocalSyncEngine::stillMirroring(const QString& driveId)
{
    return [this, alive = m_lifetime.watch(), driveId] { return alive && m_running && m_driveId == driveId; };
}

QCoro::Task<bool> RealLocalSyncEngine::keepLocalAsConflict(QString driveId, QString localPath)
{
    if (!m_running || m_driveId != driveId || !isInsideSyncFolder(localPath))
        co_return false;
    QCoro::Task<bool> keeping = m_conflictCopies.keepLocal(localPath, stillMirroring(driveId));
    const bool kept = co_await std::move(keeping);
    co_return kept;
}

QCoro::Task<bool> RealLocalSyncEngine::keepReplacedAsConflict(
    QString driveId, QString localPath, QString versionFile, QString sha256)
{
    if (!m_running || m_driveId != driveId || !isInsideSyncFolder(localPath))
        co_return false;
    QCoro::Task<bool> keeping = m_conflictCopies.keepReplaced(localPath, versionFile, sha256, stillMirroring(driveId));
    const bool kept = co_await std::move(keeping);
    co_return kept;
}

std::optional<LocalFileMapping> RealLocalSyncEngine::mappingForItem(const QString& itemId) const
{
    const std::optional<QString> path = m_state.fileOf(itemId);
    return path ? std::optional<LocalFileMapping>(LocalFileMapping { *path }) : std::nullopt;
}

QHash<QString, UnmaterializableReason> RealLocalSyncEngine::unmaterializablePaths() const
{
    QHash<QString, UnmaterializableReason> paths;
    for (const QString& link : m_state.skippedLinks)
        paths.insert(link, UnmaterializableReason::symbolicLink);
    for (const QString& path : m_state.unreadableHere)
        paths.insert(path, UnmaterializableReason::unreadableHere);
    return paths;
}

bool RealLocalSyncEngine::mayRemoveLocal(const QString& path) const
{
    return MirrorPathGuard(m_deps.rules, m_syncRoot).allowsRemoval(path);
}

QHash<QString, QString> RealLocalSyncEngine::refusedUploads() const
{
    QHash<QString, QString> refused;
    for (auto it = m_state.refusedUploads.cbegin(); it != m_state.refusedUploads.cend(); ++it) {
        // Gone or written since: no longer what the service refused.
        if (it->fingerprint && it->fingerprint == EchoSet::fingerprintOf(it.key()))
            refused.insert(it.key(), it->reason);
    }
    return refused;
}

QCoro::Task<> RealLocalSyncEngine::handleUploadCompletion(QString driveId, QString parentId, QString localPath,
    std::optional<QString> itemId, std::optional<QString> refusal)
{
    if (!m_running)
        co_return;
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    bool pullFollows = false;
    if (itemId && !itemId->isEmpty()) {
        if (isInsideSyncFolder(localPath)) {
            m_state.mapping.set(localPath, *itemId);
            if (m_state.refusedUploads.remove(localPath))
                saveRefusedUploads();
            m_state.contentHashes.remove(localPath);
            m_state.unverifiedUploads.insert(localPath);
            if (m_driveId)
                m_journalQueue.upsert(*m_driveId, localPath, *itemId);
            saveMapping();
            m_pipeline.uploadFinished(localPath);
        } else {
            pullFollows = true;
        }
    } else if (isInsideSyncFolder(localPath)) {
        m_pipeline.uploadFailed(localPath);
        if (refusal) {
            // The service refused the file itself: the same bytes under the same name
            // would be refused again. Kept here, counted among the files not synchronized.
            qCInfo(lcLocalSync) << "fichier refuse par le service:" << localPath << *refusal;
            m_state.refusedUploads.insert(localPath, { *refusal, EchoSet::fingerprintOf(localPath) });
            saveRefusedUploads();
        }
        // Otherwise the next pull's look sends the file again: the cycle's at the
        // network's return, the poll's, or one asked for.
    }
    try {
        co_await m_deps.cache.hydrateFolder(driveId, parentId);
        if (alive && !pullFollows && itemId && !itemId->isEmpty())
            co_await rememberUploadedVersion(driveId, localPath, *itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "rafraichissement du dossier televerse en echec:" << error.what();
    }
    if (!alive || !pullFollows)
        co_return;
    co_await snapshotPull();
}

void RealLocalSyncEngine::loadRefusedUploads()
{
    if (!m_refusedUploadStore || !m_driveId)
        return;
    const RefusedUploadStore::Entries stored = m_refusedUploadStore->load(*m_driveId);
    bool dropped = false;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Written again, renamed or gone while the application was closed, or left in a
        // folder the drive no longer mirrors: no longer what the service refused.
        const std::optional<std::pair<qint64, qint64>> now = EchoSet::fingerprintOf(it.key());
        if (!isInsideSyncFolder(it.key()) || now != std::pair { it->size, it->modifiedMs }) {
            dropped = true;
            continue;
        }
        m_state.refusedUploads.insert(it.key(), { it->reason, now });
    }
    if (dropped)
        saveRefusedUploads();
}

void RealLocalSyncEngine::saveRefusedUploads()
{
    if (!m_refusedUploadStore || !m_driveId)
        return;
    RefusedUploadStore::Entries entries;
    for (auto it = m_state.refusedUploads.cbegin(); it != m_state.refusedUploads.cend(); ++it) {
        // A file gone since its refusal matches nothing any more.
        if (it->fingerprint)
            entries.insert(it.key(), { it->reason, it->fingerprint->first, it->fingerprint->second });
    }
    if (!m_refusedUploadStore->save(*m_driveId, entries))
        qCWarning(lcLocalSync) << "envois refuses non enregistres";
}

} // namespace korvane

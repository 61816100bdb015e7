#include "features/sync/application/snapshot_pull.h"

// Bringing a file down: the download itself, a copy cut short for space, and the
// copies a pull no longer wants.
#include "core/common/clock.h"
#include "core/common/disk_space.h"
#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/sync_log.h"
#include "features/sync/domain/unmaterializable_reason.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

void SnapshotPull::noteShortOfSpace(const DriveItemDto& item)
{
    DiskShortfall& shortfall = m_shortfall ? *m_shortfall : m_shortfall.emplace();
    shortfall.files += 1;
    shortfall.neededBytes += item.sizeBytes;
    qCWarning(lcLocalSync) << "espace disque insuffisant, telechargement differe:" << item.id << item.sizeBytes;
}

QCoro::Task<bool> SnapshotPull::download(DriveItemDto item, QString path, std::optional<QString> replaces)
{
    MirrorState& state = m_context.state;
    // Checked before anything is fetched: bytes that cannot land would only be thrown away.
    if (m_diskFull || !m_context.downloader.hasRoomFor(path, item.sizeBytes)) {
        noteShortOfSpace(item);
        co_return false;
    }
    state.echo.hold(path);
    bool editedMeanwhile = false;
    bool occupied = false;
    Fingerprint written;
    try {
        written = co_await m_context.downloader.download(
            m_context.driveId, item.id, path, item.contentHash, replaces);
    } catch (const LocalBytesChanged&) {
        editedMeanwhile = true;
    } catch (const TargetOccupied&) {
        occupied = true;
    } catch (const DiskFullError& error) {
        checkWanted();
        m_diskFull = true;
        noteShortOfSpace(item);
        qCWarning(lcLocalSync) << "disque plein pendant un telechargement:" << item.id << error.what();
        state.echo.release(path);
        co_return false;
    } catch (const Failure& failure) {
        checkWanted();
        if (failure.kind() == FailureKind::Gone || failure.kind() == FailureKind::NotFound)
            state.failedDownloads.insert(item.id, item.contentHash);
        if (MirrorDownloader::isCutTransfer(failure))
            m_counts.cutDownloads += 1;
        qCWarning(lcLocalSync) << "telechargement en echec:" << item.id << failure.message();
        state.echo.release(path);
        co_return false;
    } catch (const std::exception& error) {
        checkWanted();
        qCWarning(lcLocalSync) << "telechargement en echec:" << item.id << error.what();
        state.echo.release(path);
        co_return false;
    }
    if (occupied) {
        QCoro::Task<std::optional<Fingerprint>> placing = m_conflictCopies.placeBesideNewcomer(item, path);
        const std::optional<Fingerprint> placed = co_await std::move(placing);
        if (!placed) {
            state.echo.release(path);
            co_return false;
        }
        written = *placed;
    }
    checkWanted();
    if (editedMeanwhile) {
        // The user wrote to the file while its new version was on its way; the echo hold
        // kept that write from the change pipeline, so these bytes are its only record.
        // They go aside as a conflict copy, as any unsent edit found before a download.
        state.echo.release(path);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            qCInfo(lcLocalSync) << "fichier deplace ou supprime pendant le telechargement, non reecrit:" << path;
            co_return false;
        }
        qCInfo(lcLocalSync) << "fichier modifie pendant le telechargement, mis a cote:" << path;
        const std::optional<QString> localHash = co_await m_conflictCopies.readableHash(path);
        if (!localHash || !m_conflictCopies.moveAside(path, *localHash))
            co_return false;
        const bool downloaded = co_await download(item, path, std::nullopt);
        co_return downloaded;
    }
    // Sizes and times as the download left the file: a write of the user's made before
    // this resumed is then the user's, for the change pipeline and the journal alike.
    state.mapping.set(path, item.id);
    state.contentHashes.insert(path, item.contentHash);
    state.unverifiedUploads.remove(path);
    m_context.journal.upsert(m_context.driveId, path, item.id, item.contentHash, false, written);
    state.failedDownloads.remove(item.id);
    state.echo.release(path, written);
    co_return true;
}

QCoro::Task<> SnapshotPull::dropStaleCopies()
{
    // A file moved on the service while this pull listed its folders shows up in two of
    // them, and a file written back just before its move was sent stays where it was:
    // either way one item is mapped at two paths, and the relocation, finding both
    // occupied, leaves the extra one for good. The copy at the walk's place is the item's;
    // the other goes when it holds the same bytes, or is sent as a file of its own.
    MirrorState& state = m_context.state;
    const PathRules& rules = m_context.rules;
    QList<std::pair<QString, QString>> stale; // path, item id
    for (const auto& [path, itemId] : state.mapping.entries()) {
        const auto placed = m_placedPaths.constFind(itemId);
        if (placed != m_placedPaths.constEnd() && !rules.equals(placed.value(), path)
            && state.mapping.itemAt(placed.value()) == itemId && QFileInfo(placed.value()).isFile())
            stale.append({ path, itemId });
    }
    for (const auto& [path, itemId] : stale) {
        const QFileInfo info(path);
        if (state.mapping.itemAt(path) != itemId || !info.isFile() || info.isSymLink()
            || (m_context.localChangeWaiting && m_context.localChangeWaiting(path)))
            continue;
        // The mirror's own write under way: left for the next pull.
        if (state.echo.contains(path))
            continue;
        const DriveItemDto item = m_placedFiles.value(itemId);
        FileHasher& hasher = m_context.downloader.hasher();
        const FileDigest digest = co_await hasher.sha256(path);
        checkWanted();
        if (state.mapping.itemAt(path) != itemId || !digest.sha256)
            continue;
        state.mapping.remove(path);
        state.contentHashes.remove(path);
        state.unverifiedUploads.remove(path);
        m_context.journal.forget(m_context.driveId, path);
        if (item.contentHash && FileHasher::sameSha256(*digest.sha256, *item.contentHash)) {
            qCInfo(lcLocalSync) << "seconde copie d'un element deplace, supprimee:" << path;
            state.echo.hold(path);
            if (!QFile::remove(path))
                qCWarning(lcLocalSync) << "seconde copie non supprimee:" << path;
            state.echo.release(path);
        } else {
            qCInfo(lcLocalSync) << "seconde copie d'un element deplace, envoyee comme nouveau fichier:" << path;
            if (m_context.keptAside)
                m_context.keptAside(path);
        }
    }
    m_context.saveMapping();
}

} // namespace korvane

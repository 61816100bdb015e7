#include "features/sync/application/pull_conflict_copies.h"

#include "core/common/file_hasher.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/snapshot_pull.h"
#include "features/sync/domain/conflict_copy_name.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

PullConflictCopies::PullConflictCopies(Context context)
    : m_context(std::move(context))
{
}

void PullConflictCopies::checkWanted() const
{
    if (m_context.stillWanted && !m_context.stillWanted())
        throw PullAbandoned();
}

QCoro::Task<std::optional<QString>> PullConflictCopies::readableHash(QString path)
{
    // A file that cannot be read is never replaced: whatever it holds stays the user's.
    FileHasher& hasher = m_context.downloader.hasher();
    const FileDigest digest = co_await hasher.sha256(path);
    checkWanted();
    if (!digest.sha256)
        qCWarning(lcLocalSync) << "fichier local illisible, conserve:" << path;
    co_return digest.sha256;
}

bool PullConflictCopies::moveAside(const QString& path, const QString& localHash)
{
    MirrorState& state = m_context.state;
    const std::optional<QString> aside = ConflictCopyName::forPath(m_context.rules, path, localHash);
    if (!aside || QFileInfo::exists(*aside) || !m_context.guard.allows(*aside)) {
        qCWarning(lcLocalSync) << "fichier local conserve, element non ecrit:" << path;
        return false;
    }
    state.echo.hold(path);
    state.echo.hold(*aside);
    const bool moved = !m_context.downloader.fileStepFails(*aside) && QFile::rename(path, *aside);
    state.echo.release(path);
    state.echo.release(*aside);
    if (!moved) {
        qCWarning(lcLocalSync) << "fichier local non deplace, conserve:" << path;
        return false;
    }
    // Left to the item until its download lands, which may fail and leave it empty.
    state.echo.vacated(path);
    if (m_context.keptAside)
        m_context.keptAside(*aside);
    return true;
}

QCoro::Task<bool> PullConflictCopies::holdsServerBytes(DriveItemDto item, QString path)
{
    // A file this process uploaded has no server hash of its own here, and another
    // client's edit of the same length would pass for it: one look at its bytes tells.
    const std::optional<QString> readHash = co_await readableHash(path);
    if (!readHash)
        co_return true;
    MirrorState& state = m_context.state;
    if (FileHasher::sameSha256(*readHash, *item.contentHash)) {
        state.unverifiedUploads.remove(path);
        state.contentHashes.insert(path, item.contentHash);
        co_return true;
    }
    // Bytes not yet sent are the user's, not a stale copy.
    if (m_context.localChangeWaiting && m_context.localChangeWaiting(path))
        co_return true;
    // Either another client replaced the version sent from here, or the user wrote to
    // the file since it was sent and the change is no longer waiting anywhere: nothing
    // tells the two apart, and in the second case these bytes are the only record of
    // the edit. They go aside as a conflict copy before the download takes the place.
    qCInfo(lcLocalSync) << "copie envoyee differente du service, mise a cote avant telechargement:" << path;
    const bool moved = moveAside(path, *readHash);
    co_return !moved;
}

QCoro::Task<std::optional<PullConflictCopies::Fingerprint>> PullConflictCopies::placeBesideNewcomer(
    DriveItemDto item, QString path)
{
    MirrorDownloader& downloader = m_context.downloader;
    // A few rounds at most: each one keeps what appeared, and a path that fills again
    // at once is left to the user.
    for (int round = 0; round < 3; ++round) {
        const QFileInfo info(path);
        if (info.isDir() || info.isSymLink()) {
            qCWarning(lcLocalSync) << "un dossier ou un lien est apparu a la place du fichier, conserve:" << path;
            break;
        }
        if (info.exists()) {
            std::optional<QString> readHash;
            try {
                QCoro::Task<std::optional<QString>> reading = readableHash(path);
                readHash = co_await std::move(reading);
            } catch (...) {
                MirrorDownloader::discardDownloaded(path);
                throw;
            }
            if (!readHash)
                break;
            if (item.contentHash && FileHasher::sameSha256(*readHash, *item.contentHash)) {
                // The service's own bytes: they serve as the item's copy.
                MirrorDownloader::discardDownloaded(path);
                co_return Fingerprint(EchoSet::fingerprintOf(path));
            }
            qCInfo(lcLocalSync) << "fichier cree pendant le telechargement, mis a cote:" << path;
            if (!moveAside(path, *readHash))
                break;
            m_context.state.echo.hold(path);
        }
        try {
            co_return Fingerprint(downloader.placeDownloaded(path));
        } catch (const TargetOccupied&) {
            continue;
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "telechargement non mis en place:" << item.id << error.what();
            co_return std::nullopt;
        }
    }
    MirrorDownloader::discardDownloaded(path);
    co_return std::nullopt;
}

QCoro::Task<bool> PullConflictCopies::writeConflictCopy(DriveItemDto item, QString path)
{
    if (!item.contentHash)
        co_return false;
    const std::optional<QString> copy = ConflictCopyName::forPath(m_context.rules, path, *item.contentHash);
    if (!copy) {
        qCWarning(lcLocalSync) << "empreinte de contenu invalide, pas de copie de conflit:" << item.id;
        co_return false;
    }
    if (QFileInfo::exists(*copy))
        co_return true;
    if (!m_context.guard.allows(*copy))
        co_return false;
    MirrorState& state = m_context.state;
    state.echo.hold(*copy);
    bool written = false;
    bool occupied = false;
    try {
        co_await m_context.downloader.download(m_context.driveId, item.id, *copy, item.contentHash);
        written = true;
    } catch (const TargetOccupied&) {
        occupied = true;
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "copie de conflit en echec:" << item.id << error.what();
    }
    if (occupied) {
        QCoro::Task<std::optional<Fingerprint>> placing = placeBesideNewcomer(item, *copy);
        const std::optional<Fingerprint> placed = co_await std::move(placing);
        written = placed.has_value();
    }
    checkWanted();
    state.echo.release(*copy);
    if (written && m_context.keptAside)
        m_context.keptAside(*copy);
    co_return written;
}

} // namespace korvane

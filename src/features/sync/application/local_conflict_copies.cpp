/*
 * Gives one side of a content conflict a second name beside the original file, derived from its
 * path and hash. Both entry points ask spotFor for that name, check that the copy is still wanted,
 * then change the disk between an echo hold and its release. A new copy is reported through
 * keptAside; one found already there is not.
 */
#include "features/sync/application/local_conflict_copies.h"

#include "core/common/durable_file.h"
#include "core/common/file_hasher.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/domain/conflict_copy_name.h"
#include "features/sync/domain/sync_log.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace korvane {

LocalConflictCopies::LocalConflictCopies(Context context)
    : m_context(std::move(context))
{
}

QCoro::Task<LocalConflictCopies::Spot> LocalConflictCopies::spotFor(QString localPath, QString sha256)
{
    // Three answers come out of here: no path when the name is refused or taken by something else,
    // a free path with false, or a path with true when a file there hashes the same.
    const std::optional<QString> aside = ConflictCopyName::forPath(m_context.rules, localPath, sha256);
    if (!aside || !m_context.insideSyncFolder(*aside))
        co_return Spot {};
    if (!QFileInfo::exists(*aside))
        co_return Spot { aside, false };
    if (!QFileInfo(*aside).isFile())
        co_return Spot {};
    const FileDigest kept = co_await m_context.hasher.sha256(*aside);
    // A copy that cannot be hashed counts as different, so unreadable content never passes for
    // bytes already kept.
    if (!kept.sha256 || !FileHasher::sameSha256(*kept.sha256, sha256))
        co_return Spot {};
    co_return Spot { aside, true };
}

QCoro::Task<bool> LocalConflictCopies::keepLocal(QString localPath, StillWanted stillWanted)
{
    const FileDigest digest = co_await m_context.hasher.sha256(localPath);
    if (!stillWanted() || !digest.sha256)
        co_return false;
    const Spot spot = co_await spotFor(localPath, *digest.sha256);
    // Asked again because spotFor may have waited on hashing the existing copy.
    if (!stillWanted() || !spot.path)
        co_return false;
    EchoSet& echo = m_context.echo;
    if (spot.alreadyKept) {
        // The same bytes kept aside before are safe there already.
        echo.hold(localPath);
        const bool removed = QFile::remove(localPath);
        echo.release(localPath);
        if (removed)
            echo.vacated(localPath);
        co_return removed;
    }
    const QString aside = *spot.path;
    echo.hold(localPath);
    echo.hold(aside);
    // QFile::rename does not overwrite an existing target, so a file that took the name after
    // spotFor looked makes this fail and the local file stays.
    const bool moved = QFile::rename(localPath, aside);
    echo.release(localPath);
    echo.release(aside);
    if (!moved) {
        qCWarning(lcLocalSync) << "version locale en conflit non deplacee:" << localPath;
        co_return false;
    }
    // Reached only once the file has left its path; after a failed move it is still there.
    echo.vacated(localPath);
    qCInfo(lcLocalSync) << "le service a change pendant la modification locale, copie de conflit:" << aside;
    m_context.keptAside(aside);
    co_return true;
}

QCoro::Task<bool> LocalConflictCopies::keepReplaced(
    QString localPath, QString versionFile, QString sha256, StillWanted stillWanted)
{
    const Spot spot = co_await spotFor(localPath, sha256);
    if (!stillWanted() || !spot.path)
        co_return false;
    // Counts as success without touching versionFile, which stays where the caller put it.
    if (spot.alreadyKept)
        co_return true;
    // Flushed, then renamed without replacing anything: a crash leaves no half copy
    // under the conflict name, and a file that took the name meanwhile stays.
    const QString aside = *spot.path;
    EchoSet& echo = m_context.echo;
    echo.hold(aside);
    const bool placed = DurableFile::flushToDisk(versionFile)
        && DurableFile::placeWithoutReplacing(versionFile, aside) == DurableFile::Placement::placed;
    // The new directory entry is flushed as well, since flushing the file's content does not by
    // itself make its name durable.
    if (placed)
        DurableFile::flushFolderOf(aside);
    echo.release(aside);
    if (!placed) {
        qCWarning(lcLocalSync) << "version remplacee au service non ecrite en copie de conflit:" << aside;
        co_return false;
    }
    qCInfo(lcLocalSync) << "version du service remplacee par l'envoi, copie de conflit:" << aside;
    m_context.keptAside(aside);
    co_return true;
}

} // namespace korvane

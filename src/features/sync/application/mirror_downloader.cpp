#include "features/sync/application/mirror_downloader.h"

#include "core/common/disk_space.h"
#include "core/common/durable_file.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/content_hash_mismatch.h"
#include "features/sync/application/echo_set.h"
#include "shared_models/failure.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

namespace korvane {

MirrorDownloader::MirrorDownloader(FilesRemoteDatasource& remote)
    : m_remote(remote)
    , m_flushing(std::make_unique<QThreadPool>())
{
    m_flushing->setMaxThreadCount(maxFlushes);
}

MirrorDownloader::~MirrorDownloader()
{
    m_flushing->waitForDone();
}

QCoro::Task<bool> MirrorDownloader::flushed(std::function<bool()> flush)
{
    QFuture<bool> flushing = QtConcurrent::run(m_flushing.get(), std::move(flush));
    const bool done = co_await flushing;
    co_return done;
}

QString MirrorDownloader::partialPathFor(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + partialSuffix);
}

bool MirrorDownloader::isPartialName(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(partialSuffix);
}

QCoro::Task<std::optional<std::pair<qint64, qint64>>> MirrorDownloader::download(QString driveId, QString itemId,
    QString finalPath, std::optional<QString> contentHash, std::optional<QString> replaces)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const QString partial = partialPathFor(finalPath);
    // A leftover of an earlier download may belong to another version, and the data
    // source would resume onto it: each download writes from the start.
    QFile::remove(partial);
    if (fileStepFails(partial))
        throw std::runtime_error("Cannot write the local file");
    try {
        QCoro::Task<QString> fetching = m_remote.downloadContent(partial, driveId, itemId);
        const QString written = co_await std::move(fetching);
        Q_UNUSED(written);
        if (!alive)
            throw DownloaderGone();
    } catch (...) {
        // What came before the failure is shorter than the item: it is not kept.
        QFile::remove(partial);
        if (!alive)
            throw DownloaderGone();
        throw;
    }
    if (!QFileInfo::exists(partial)) {
        // An empty body opens no file; an empty file is still the item's content.
        QFile empty(partial);
        if (!empty.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot create the local file");
    }
    if (contentHash && !contentHash->isEmpty()) {
        const FileDigest actual = co_await m_hasher.sha256(partial);
        if (!alive)
            throw DownloaderGone();
        if (!actual.sha256 || !FileHasher::sameSha256(*actual.sha256, *contentHash)) {
            QFile::remove(partial);
            throw ContentHashMismatch("Downloaded content does not match its content hash");
        }
    }
    // A power cut after the rename must not leave a short file in place: the journal
    // would take it for the user's edit and send it.
    bool flushedToDisk = !fileStepFails(partial);
    if (flushedToDisk) {
        QCoro::Task<bool> flushing = flushed([partial] { return DurableFile::flushToDisk(partial); });
        flushedToDisk = co_await std::move(flushing);
        if (!alive)
            throw DownloaderGone();
    }
    if (!flushedToDisk) {
        QFile::remove(partial);
        throw std::runtime_error("Cannot flush the downloaded file to the disk");
    }
    if (m_observer)
        m_observer(Stage::temporaryWritten, finalPath);
    // The local bytes were checked before the content was fetched; an edit made since
    // would vanish under the rename, unseen, as the mirror ignores its own writes there.
    // A file moved or deleted meanwhile is not written back either: it would undo the
    // user's change and stay as a second copy once a move is sent.
    if (replaces) {
        if (!QFileInfo::exists(finalPath)) {
            QFile::remove(partial);
            throw LocalBytesChanged("The local file went away during the download");
        }
        const FileDigest local = co_await m_hasher.sha256(finalPath);
        if (!alive)
            throw DownloaderGone();
        if (!local.sha256 || !FileHasher::sameSha256(*local.sha256, *replaces)) {
            QFile::remove(partial);
            throw LocalBytesChanged("The local file changed during the download");
        }
    }
    rename(partial, finalPath, bool(replaces));
    // Taken before the folder's flush: a write of the user's meanwhile shows against it.
    const std::optional<std::pair<qint64, qint64>> written = EchoSet::fingerprintOf(finalPath);
    QCoro::Task<bool> flushingFolder = flushed([finalPath] {
        DurableFile::flushFolderOf(finalPath);
        return true;
    });
    co_await std::move(flushingFolder);
    if (!alive)
        throw DownloaderGone();
    if (m_observer)
        m_observer(Stage::renamed, finalPath);
    co_return written;
}

bool MirrorDownloader::isCutTransfer(const Failure& failure)
{
    const FailureKind kind = failure.kind();
    return kind == FailureKind::Network || kind == FailureKind::Server || kind == FailureKind::RateLimit;
}

bool MirrorDownloader::hasRoomFor(const QString& path, qint64 size) const
{
    const std::optional<qint64> available = m_spaceProbe ? m_spaceProbe(path) : availableDiskBytes(path);
    return !available || *available >= std::max<qint64>(size, 0) + spareBytes;
}

std::optional<std::pair<qint64, qint64>> MirrorDownloader::placeDownloaded(const QString& finalPath)
{
    rename(partialPathFor(finalPath), finalPath, false);
    DurableFile::flushFolderOf(finalPath);
    return renamed(finalPath);
}

void MirrorDownloader::discardDownloaded(const QString& finalPath)
{
    QFile::remove(partialPathFor(finalPath));
}

void MirrorDownloader::rename(const QString& partial, const QString& finalPath, bool replacing)
{
    if (fileStepFails(finalPath)) {
        QFile::remove(partial);
        throw std::runtime_error("Cannot move the downloaded file into place");
    }
    if (replacing) {
        // rename() replaces the checked file in one step: readers see the old or the new
        // content, never a mix.
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(finalPath).constData()) != 0) {
            QFile::remove(partial);
            throw std::runtime_error("Cannot move the downloaded file into place");
        }
    } else {
        // A file the user made at the path while the content was on its way is theirs;
        // the echo hold on the path kept its creation from the change pipeline.
        switch (DurableFile::placeWithoutReplacing(partial, finalPath)) {
        case DurableFile::Placement::placed:
            break;
        case DurableFile::Placement::occupied:
            throw TargetOccupied("Something appeared at the local path during the download");
        case DurableFile::Placement::failed:
            QFile::remove(partial);
            throw std::runtime_error("Cannot move the downloaded file into place");
        }
    }
}

std::optional<std::pair<qint64, qint64>> MirrorDownloader::renamed(const QString& finalPath)
{
    const std::optional<std::pair<qint64, qint64>> written = EchoSet::fingerprintOf(finalPath);
    if (m_observer)
        m_observer(Stage::renamed, finalPath);
    return written;
}

} // namespace korvane

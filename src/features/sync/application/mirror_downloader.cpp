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

struct MirrorDownloader::TransferTurn {
    MirrorDownloader* downloader;
    bool await_ready() const noexcept { return downloader->m_transfers < maxTransfers; }
    void await_suspend(std::coroutine_handle<> download) { downloader->m_waitingForTransfer.push_back(download); }
    void await_resume() const noexcept { }
};

QCoro::Task<> MirrorDownloader::fetch(
    QString partial, QString driveId, QString itemId, std::optional<CancelToken> setAside)
{
    while (m_transfers >= maxTransfers) {
        TransferTurn turn { this };
        co_await turn;
    }
    ++m_transfers;
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    try {
        QCoro::Task<QString> fetching = m_remote.downloadContent(partial, driveId, itemId, setAside);
        const QString written = co_await std::move(fetching);
        Q_UNUSED(written);
    } catch (...) {
        if (alive)
            endTransfer();
        throw;
    }
    if (!alive)
        throw DownloaderGone();
    endTransfer();
}

void MirrorDownloader::endTransfer()
{
    --m_transfers;
    // The next download starts its transfer from here, up to its first wait.
    if (!m_waitingForTransfer.empty()) {
        const std::coroutine_handle<> next = m_waitingForTransfer.front();
        m_waitingForTransfer.pop_front();
        next.resume();
    }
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
    QString finalPath, std::optional<QString> contentHash, std::optional<QString> replaces,
    std::optional<CancelToken> setAside)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const QString partial = partialPathFor(finalPath);
    // A leftover of an earlier run may belong to another version; the data source
    // would resume onto it. Only a cut transfer of this very version is resumed.
    const std::optional<QString> resumableHash
        = m_resumable.contains(partial) ? std::optional<QString>(m_resumable.take(partial)) : std::nullopt;
    const bool resuming = resumableHash && contentHash && FileHasher::sameSha256(*resumableHash, *contentHash);
    if (!resuming)
        QFile::remove(partial);
    if (fileStepFails(partial)) {
        QFile::remove(partial);
        throw std::runtime_error("Cannot write the local file");
    }
    try {
        QCoro::Task<> fetching = fetch(partial, driveId, itemId, setAside);
        co_await std::move(fetching);
    } catch (const Failure& failure) {
        if (!alive)
            throw DownloaderGone();
        // Set aside for a later pull: as good as cut by the network, resumed from here.
        const bool setAsideNow = setAside && setAside->isCancelled();
        if ((setAsideNow || isCutTransfer(failure)) && contentHash && !contentHash->isEmpty()
            && QFileInfo(partial).size() > 0)
            m_resumable.insert(partial, *contentHash);
        else
            QFile::remove(partial);
        if (setAsideNow)
            throw NetworkFailure(QStringLiteral("Telechargement laisse au passage suivant"));
        throw;
    } catch (...) {
        QFile::remove(partial);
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
    // A partial file of the path already holds part of the bytes: only the rest is asked for.
    const qint64 have = isResumable(partialPathFor(path)) ? QFileInfo(partialPathFor(path)).size() : 0;
    return !available || *available >= std::max<qint64>(size - have, 0) + spareBytes;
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

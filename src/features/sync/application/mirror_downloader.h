#pragma once

#include "core/common/file_hasher.h"
#include "core/common/lifetime_guard.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QThreadPool;

namespace korvane {

// The file a download was to replace no longer held the bytes checked before it began:
// the user wrote to it while the content was on its way.
class LocalBytesChanged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Something appeared at the final path of a download that was to replace nothing: it is
// someone else's and stays. The downloaded bytes wait in the partial file, to be put in
// place (`placeDownloaded`) once it has been moved away, or dropped (`discardDownloaded`).
class TargetOccupied : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The downloader went (its engine was stopped and destroyed) while a download waited on
// the network, a hash or a flush: nothing of it is touched any more.
class DownloaderGone : public std::runtime_error {
public:
    DownloaderGone()
        : std::runtime_error("downloader gone")
    {
    }
};

class Failure;
class FilesRemoteDatasource;

// Writes an item's content at a path of the sync folder without ever leaving a partial
// file there: the bytes go to a hidden file of the same folder, are checked against the
// content hash when the service gave one, flushed to the disk, and only then take the
// path in one rename (the folder is flushed after it), so that a power cut leaves the
// old file or the whole new one.
//
// The flushes wait on the disk, not on the caller's thread: they run on threads of the
// downloader's own.
class MirrorDownloader {
public:
    // Flushes to the disk at once (a version download may flush beside the pull's).
    static constexpr int maxFlushes = 16;

    // Marks the mirror's own partial files, so a later pull can clear those a crash left.
    static inline const QString partialSuffix = QStringLiteral(".korvane-part");

    enum class Stage { temporaryWritten, renamed };
    // Told of each stage reached, with the final path; the crash tests stop there.
    using StageObserver = std::function<void(Stage stage, const QString& path)>;

    // Asked before each step of the mirror that writes to the disk, with the path it
    // writes; true makes that step fail as a full or broken disk would. Tests use it to
    // fail the n-th step of a pull; unset, it costs one test of an empty function.
    using FileFault = std::function<bool(const QString& path)>;
    // The bytes the disk holding a path can still take; none when that cannot be told.
    // Tests stand in a small or full disk with it.
    using SpaceProbe = std::function<std::optional<qint64>(const QString& path)>;
    // Kept free beside each file: a disk filled to its last byte fails the journal and
    // everything else the application writes.
    static constexpr qint64 spareBytes = 16 * 1024 * 1024;

    explicit MirrorDownloader(FilesRemoteDatasource& remote);
    ~MirrorDownloader();

    void setStageObserver(StageObserver observer) { m_observer = std::move(observer); }
    void setFileFault(FileFault fault) { m_fileFault = std::move(fault); }
    bool fileStepFails(const QString& path) const { return m_fileFault && m_fileFault(path); }
    void setSpaceProbe(SpaceProbe probe) { m_spaceProbe = std::move(probe); }
    // Whether the disk holding the path can take a file of that size and the spare bytes;
    // yes when its free space cannot be told.
    bool hasRoomFor(const QString& path, qint64 size) const;
    // Hashes downloaded files off the caller's thread; the pull checks local files with it.
    FileHasher& hasher() { return m_hasher; }

    // A transfer broken off by the network or the service (down, or asking to wait): the
    // file is still missing, not refused.
    static bool isCutTransfer(const Failure& failure);

    static QString partialPathFor(const QString& finalPath);
    static bool isPartialName(const QString& fileName);

    // Throws the data source's failure, ContentHashMismatch, DiskFullError, or
    // std::runtime_error when the flush or the rename fails; the final path is untouched
    // then and no partial file is left. With `replaces`, a file at the final path is
    // replaced only while it still has that SHA-256 (LocalBytesChanged otherwise); without
    // it nothing at the final path is ever replaced (TargetOccupied, the partial file
    // kept). Answers the file's size and modification time right after the rename: a
    // write by the user before the caller resumes shows against them.
    QCoro::Task<std::optional<std::pair<qint64, qint64>>> download(QString driveId, QString itemId,
        QString finalPath, std::optional<QString> contentHash, std::optional<QString> replaces = std::nullopt);

    // After TargetOccupied, once the final path was cleared: the same answers and errors
    // as the end of `download` (TargetOccupied again when it is taken again).
    std::optional<std::pair<qint64, qint64>> placeDownloaded(const QString& finalPath);
    // After TargetOccupied, when the bytes found at the final path stay there.
    static void discardDownloaded(const QString& finalPath);

private:
    // Runs the flush on the flushing threads; the caller's thread goes on meanwhile.
    QCoro::Task<bool> flushed(std::function<bool()> flush);
    void rename(const QString& partial, const QString& finalPath, bool replacing);
    std::optional<std::pair<qint64, qint64>> renamed(const QString& finalPath);

    FilesRemoteDatasource& m_remote;
    StageObserver m_observer;
    FileFault m_fileFault;
    SpaceProbe m_spaceProbe;
    FileHasher m_hasher;
    std::unique_ptr<QThreadPool> m_flushing;
    // A download resumed after the downloader went (its engine stopped and destroyed while
    // a flush or a transfer ran) touches nothing of it.
    LifetimeGuard m_lifetime;
};

} // namespace korvane

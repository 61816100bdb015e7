#pragma once

#include "core/common/lifetime_guard.h"
#include "data_engine/download_progress.h"
#include "data_engine/download_request.h"
#include "data_engine/download_task_store.h"
#include "data_engine/table_types.h"
#include "features/download/application/partial_file_sink.h"
#include "features/download/data/download_remote_datasource.h"
#include "features/download/domain/download_task.h"
#include "services/network/cancel_token.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class AppDatabase;
class BackoffDelay;
class CachedFileStore;
class Clock;
class FileHasher;
class HttpClient;
class PlatformPaths;
class TokenBucket;
struct CachePaths;

namespace detail {
class DrainNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};
} // namespace detail

// The persistent download queue of the application. Tasks (one per drive item) run one
// at a time, oldest first; a transfer resumes its partial file when the service
// continues the same version (strong entity tag, matching range), the finished file is
// checked against the item's SHA-256 content hash and recorded in the download cache,
// and failures are retried with a growing back-off. Every change of a task's state is
// reported on progress(), and with the task's name and bytes on taskChanged().
class DownloadManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 4;
    static constexpr std::chrono::milliseconds kBaseBackoff { 400 };
    static constexpr std::chrono::milliseconds kMaxBackoff { 30'000 };
    // Progress is reported at most this often during a transfer (and at its end)...
    static constexpr std::chrono::milliseconds kProgressInterval { 250 };
    // ...and stored each time this much more is in the partial file, at most that often
    // too (and at its end): each store is a synced write, and a resume reads the file's
    // length, not the row, so a slow transfer stores rarely and a fast one no more often.
    static constexpr qint64 kProgressStoreBytes = qint64(8) << 20;

    // The cache folder: "download_cache" in the application-support folder.
    using CacheFolder = std::function<QString()>;
    static CacheFolder defaultCacheFolder(const PlatformPaths& paths);

    DownloadManager(AppDatabase& database, HttpClient& client, TokenBucket& bucket, const Clock& clock,
        CacheFolder cacheFolder, BackoffDelay& backoff, QObject* parent = nullptr);
    ~DownloadManager() override;

    // Stores the item's task as queued (a new one, or the existing one put back) and
    // starts the queue without waiting for it; gives the task id.
    QCoro::Task<QString> enqueue(DownloadRequest request);
    // The path of the item's cached copy when it exists and is fresh (see
    // isCacheFresh); its access time is renewed.
    QCoro::Task<std::optional<QString>> cachedPath(QString itemId, std::optional<QString> expectedHash = std::nullopt);
    // Any copy is fresh without an expected hash; with one, only a copy recorded with the
    // same hash (letter case aside).
    static bool isCacheFresh(const std::optional<QString>& cachedHash, const std::optional<QString>& expectedHash);

    // Runs the queue until no task is queued; a call while it runs waits for that run.
    QCoro::Task<> drain();
    // Once per process, after start-up: puts the tasks that an earlier run left
    // "running" back in the queue; then runs the queue (without waiting for it). Gives
    // the number of tasks put back.
    QCoro::Task<int> resumeInterrupted();
    // Stops the task: a queued one is marked canceled at once, the running one once its
    // transfer is aborted (its partial file stays, so a later request resumes it). A
    // task that is neither changes nothing. Enqueueing the item again lifts the cancel.
    QCoro::Task<> cancel(QString taskId);
    // At sign-out: the running task is aborted (its partial file stays, as for a cancel)
    // and every queued or running task is recorded canceled, so that none runs under the
    // next session.
    QCoro::Task<> cancelAll();

Q_SIGNALS:
    void progress(const korvane::DownloadProgress& progress);
    // The task as stored after each change of state, and with its received bytes while
    // it runs.
    void taskChanged(const korvane::DownloadTask& task);

private:
    struct ResumePoint {
        qint64 offset = 0;
        std::optional<QString> tag;
    };
    struct TransferResult {
        std::optional<QString> etag;
        std::optional<qint64> expectedSize;
        // The SHA-256 of the partial file, taken as it was written; none when part of
        // the file came from an earlier transfer.
        std::optional<QString> fileSha256;
    };
    // What the local tree says the item's content is, when it says.
    using ExpectedContent = std::optional<PartialFileSink::ExpectedContent>;

    QCoro::Task<> drainLoop();
    QCoro::Task<> runTask(DownloadTaskRow task);
    QCoro::Task<> runAttempts(DownloadTaskRow task);
    // Records the cancel of the task when one was asked for; true when it was.
    QCoro::Task<bool> endIfCanceled(QString taskId);
    QCoro::Task<> attemptDownload(DownloadTaskRow task);
    QCoro::Task<ResumePoint> resumePointFor(QString itemId, QString partialPath);
    QCoro::Task<ExpectedContent> expectedContent(QString itemId, qint64 requestedSize);
    QCoro::Task<TransferResult> transfer(
        DownloadTaskRow task, CachePaths paths, ResumePoint resume, ExpectedContent expected);
    // The content hash the file was checked against; none when the tree gives none. The
    // file is read again only when its hash was not taken as it was written.
    QCoro::Task<std::optional<QString>> verifyContentHash(
        QString itemId, QString partialPath, std::optional<QString> fileSha256);
    QCoro::Task<> forgetPartial(QString itemId, QString partialPath);
    QCoro::Task<> setState(QString taskId, DownloadState state);
    void storeProgress(const QString& taskId, const QString& itemId, qint64 bytes, bool force);
    void emitFromDb(const QString& taskId);
    QCoro::Task<> emitStoredProgress(QString taskId);
    QString prepareCacheFolder() const;

    static bool isRetryable(const std::exception_ptr& error);
    static QString humanizeDownloadError(const std::exception_ptr& error);

    AppDatabase& m_database;
    DownloadTaskStore m_tasks;
    std::unique_ptr<CachedFileStore> m_cache;
    DownloadRemoteDatasource m_remote;
    TokenBucket& m_bucket;
    const Clock& m_clock;
    CacheFolder m_cacheFolder;
    BackoffDelay& m_backoff;
    std::unique_ptr<FileHasher> m_hasher;
    std::optional<CancelToken> m_running; // the transfer under way, aborted at destruction
    // The task being run, as last reported, and the tasks asked to stop.
    std::optional<DownloadTask> m_live;
    QSet<QString> m_canceled;
    QElapsedTimer m_sinceProgressStored;
    std::optional<qint64> m_storedBytes; // of the transfer under way
    QElapsedTimer m_sinceStored;
    struct DrainState {
        bool running = false;
        // Set by enqueue: a queued row may have been missed by the loop's last read.
        bool wakeRequested = false;
        detail::DrainNotifier notifier;
    };
    std::shared_ptr<DrainState> m_drain;
    bool m_resumedInterrupted = false;
    // Moved on by cancelAll(): a task read before it is not started.
    quint64 m_generation = 0;
    LifetimeGuard m_guard;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::DownloadProgress)
Q_DECLARE_METATYPE(korvane::DownloadTask)

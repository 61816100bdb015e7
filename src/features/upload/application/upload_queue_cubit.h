#pragma once

#include "core/common/file_hasher.h"
#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "data_engine/live_query.h"
#include "data_engine/table_types.h"
#include "features/upload/application/upload_request.h"
#include "features/upload/domain/upload_cancellation.h"
#include "features/upload/domain/upload_completion.h"
#include "features/upload/domain/upload_repository.h"
#include "features/upload/domain/upload_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class CapabilitiesService;
class Clock;
class FileLimitsService;
class UploadTaskStore;

// The application's one upload queue. Every file to upload is a row of upload_queue
// (so it survives a restart); the rows are taken strictly one after another, oldest
// first, each sent by the transport its size and the service's capabilities choose: a
// single request below the single-request ceiling, a resumable session below 4 MiB,
// content-defined blocks from there on. The published state is every task, newest
// first, following the table. A failed task stays failed until the user retries it.
//
// Beyond the bare protocol: the conflict mode chosen at enqueue is kept in the row and
// sent by every transport; cancelling or removing the running task aborts its request;
// a task queued while the runner winds down is still taken; a task whose earlier run may
// have reached the service (a crash, a lost answer) looks for that item before sending.
class UploadQueueCubit : public StateHolder<QList<UploadTask>> {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultSimplePathMaxBytes = 5'242'880;
    static constexpr qint64 kSessionCeilingBytes = 4'194'304;

    // Running: tasks go as soon as they are queued. AwaitingSignIn: as after suspend(),
    // nothing is shown, queued or run before resume(), so that what the table holds goes
    // under the session of its account and no other (the application's queue).
    enum class Start { Running, AwaitingSignIn };

    // Starts the recovery of tasks a crash left running, then the runner.
    UploadQueueCubit(UploadRepository& repository, UploadTaskStore& store, CapabilitiesService& capabilities,
        FileLimitsService& limits, const Clock& clock, QObject* parent = nullptr, Start start = Start::Running);
    ~UploadQueueCubit() override;

    // Queues one file under the remote folder parentId; completes once the row is
    // written (already failed when the file exceeds its category's limit). Throws
    // LocalFileError, writing nothing, when the file cannot be found.
    QCoro::Task<> enqueue(QString driveId, QString localPath, QString parentId,
        std::optional<QString> onConflict = std::nullopt, std::optional<QString> overrideName = std::nullopt);

    // As enqueue() for each file, in their order, with one write and one look at the
    // limits: what a folder or a drop of many files queues. For each file, the error that
    // kept it out of the queue (LocalFileError), or none.
    QCoro::Task<std::vector<std::exception_ptr>> enqueueAll(std::vector<UploadRequest> files);

    // As enqueue, after dropping the failed tasks of the same file to the same folder:
    // a file sent again after a failure keeps one row in the panel.
    QCoro::Task<> enqueueReplacingFailed(QString driveId, QString localPath, QString parentId,
        std::optional<QString> onConflict = std::nullopt, std::optional<QString> overrideName = std::nullopt);

    // The local paths of the drive's tasks still queued or running, as stored: after a
    // restart, those the recovery resumes.
    QCoro::Task<QStringList> pendingLocalPaths(QString driveId);

    // The actions of the transfers panel; an id that is not in the state does nothing.
    QCoro::Task<> cancel(QString taskId);
    QCoro::Task<> retry(QString taskId);
    QCoro::Task<> remove(QString taskId);
    QCoro::Task<> retryAllFailed();
    QCoro::Task<> clearCompleted();
    QCoro::Task<> clearFailed();

    // Stops following the table and announcing completions; the runner takes no further
    // task.
    void close() override;

    // At sign-out: the running tasks are aborted and go back to the queue, the state
    // empties, and nothing is queued, run or shown until resume(). The rows stay for
    // their account: the tables hold another account's only once it signs in.
    QCoro::Task<> suspend();
    // At sign-in, once the tables are the account's: its tasks are read again and the
    // runner starts.
    void resume();
    bool isSuspended() const { return m_suspended; }

    // The runner is taking tasks in turn.
    bool isDraining() const { return m_draining; }

    // The MIME type of a file name by its extension, "application/octet-stream" when
    // unknown.
    static QString guessMimeType(const QString& fileName);

Q_SIGNALS:
    // Once for every task the service accepted whole, after its row is "done".
    void completed(const korvane::UploadCompletion& completion);
    // Once for every task that ended failed (not for one cancelled), after its row says
    // so, or is gone when its destination is; without an item id. The mirror sends the
    // file again after its next pull.
    void gaveUp(const korvane::UploadCompletion& task);

private:

    QCoro::Task<std::vector<std::exception_ptr>> enqueueFiles(std::vector<UploadRequest> files, int priorAttempts);
    QCoro::Task<> bootstrap();
    QCoro::Task<> reloadAndRun();
    // The item an earlier run of this task already made in its folder (under the name
    // it asked for, holding the file's bytes), looked for only when there was such a
    // run; none when the file must be sent.
    QCoro::Task<std::optional<QString>> findEarlierLanding(UploadTaskRow row);
    // Something may wait in the queue: the runner starts unless it runs already.
    void startRunner();
    QCoro::Task<> drain();
    QCoro::Task<> runTask(UploadTaskRow row);
    QCoro::Task<std::optional<QString>> transfer(UploadTaskRow row, UploadCancellation cancellation);
    QCoro::Task<std::optional<QString>> sendBySession(UploadTaskRow row, UploadCancellation cancellation);
    QCoro::Task<QString> openSession(UploadTaskRow row);
    QCoro::Task<> finish(UploadTaskRow row, std::optional<QString> itemId, UploadCancellation cancellation);
    QCoro::Task<> fail(UploadTaskRow row, std::exception_ptr error, UploadCancellation cancellation);
    UploadProgress progressHandler(const QString& taskId, const UploadCancellation& cancellation);
    void publishRows(const std::vector<UploadTaskRow>& rows);
    std::optional<UploadTask> findTask(const QString& taskId) const;
    bool isRunning(const QString& taskId) const;

    UploadRepository& m_repository;
    UploadTaskStore& m_store;
    CapabilitiesService& m_capabilities;
    FileLimitsService& m_limits;
    const Clock& m_clock;
    std::unique_ptr<LiveQuery<std::vector<UploadTaskRow>>> m_watch;
    // The one task started and not yet ended, and what aborts its request.
    std::optional<QString> m_runningId;
    UploadCancellation m_runningCancellation;
    bool m_draining = false;
    // A trigger came while the runner was looking: it looks once more before it stops.
    bool m_drainAgain = false;
    // Moved on by suspend(): a task read, or a file being queued, before it belongs to
    // the account that signed out and is dropped.
    quint64 m_session = 0;
    bool m_suspended = false;
    FileHasher m_hasher;
    LifetimeGuard m_guard;
};

} // namespace korvane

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
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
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
// (so it survives a restart); the rows are taken in turn, oldest first, each sent by the
// transport its size and the service's capabilities choose: a single request below the
// single-request ceiling, a resumable session below 4 MiB, content-defined blocks from
// there on. The published state is every task, newest first, following the table.
//
// Up to kInFlight tasks are sent side by side, so that a folder of many small files does
// not wait for one answer after another; each keeps its own states, progress and
// completion. Two tasks of one local file, or for one name in one folder, never run at
// once: the later waits for the earlier to end. Tasks are taken from the table ahead of
// their turn, many in one write, which counts the run of those without a conflict mode;
// a task with one counts its run, and waits for that to be stored, only as it starts, so
// that a crash never makes it take an item of its name it did not make.
//
// Beyond the bare protocol: the conflict mode chosen at enqueue is kept in the row and
// sent by every transport; cancelling or removing a running task aborts its request; a
// task queued while the runner winds down is still taken; a task whose destination is
// gone, or that failed, keeps the reason in its error text; a task that could not reach
// the service waits queued, saying so, and goes again once the network is back.
class UploadQueueCubit : public StateHolder<QList<UploadTask>> {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultSimplePathMaxBytes = 5'242'880;
    static constexpr qint64 kSessionCeilingBytes = 4'194'304;
    // Tasks sent side by side: Qt's network manager opens at most six connections to a
    // server over HTTP/1.1, and two stay free for what the user does meanwhile.
    static constexpr int kInFlight = 4;
    // Tasks taken ahead of their turn, at most, and more are taken once fewer than three
    // quarters are left: one write for many tasks rather than one each.
    static constexpr int kTakenAhead = 64;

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

    // Tasks are taken, waiting for their turn or running.
    bool isDraining() const { return m_taking || !m_taken.empty() || !m_running.isEmpty(); }
    // Tasks whose transfer is under way.
    int sendingCount() const { return m_sending; }

    // The network or the session is back (a connection again, a token had after an
    // outage): tasks waiting for the network go now rather than at their next try.
    void networkReturned();
    // A task failed for want of the network: the queue holds its tasks until the network
    // is back, trying again by itself now and then.
    bool isWaitingForNetwork() const { return m_waitingForNetwork; }
    static constexpr std::chrono::milliseconds firstNetworkRetry { 5000 };
    static constexpr std::chrono::milliseconds lastNetworkRetry { 60000 };

    // The MIME type of a file name by its extension, "application/octet-stream" when
    // unknown.
    static QString guessMimeType(const QString& fileName);

Q_SIGNALS:
    // Once for every task the service accepted whole, after its row is "done".
    void completed(const korvane::UploadCompletion& completion);
    // Once for every task that ended failed (not for one cancelled), after its row says
    // so; without an item id. The mirror sends the file again after its next pull.
    void gaveUp(const korvane::UploadCompletion& task);

private:
    struct RunningTask {
        UploadCancellation cancellation;
        QString localPath;
        QString destination;
    };

    QCoro::Task<std::vector<std::exception_ptr>> enqueueFiles(std::vector<UploadRequest> files, int priorAttempts);
    QCoro::Task<> bootstrap();
    QCoro::Task<> reloadAndRun();
    // The item an earlier run of this task already made in its folder (under the name
    // it asked for, holding the file's bytes), looked for only when there was such a
    // run; none when the file must be sent.
    QCoro::Task<std::optional<QString>> findEarlierLanding(UploadTaskRow row);
    // Something may wait in the queue: tasks are taken and started as room allows.
    void startRunner();
    // Starts the tasks taken whose turn it is, and takes more when few are left.
    void pump();
    QCoro::Task<> takeQueued();
    // Tasks taken and not started go back as they were (a run counted ahead undone).
    void releaseTaken();
    void giveBack(const UploadTaskRow& row);
    void dropTaken(const QString& taskId);
    QCoro::Task<> runTask(UploadTaskRow row, UploadCancellation cancellation);
    QCoro::Task<std::optional<QString>> transfer(UploadTaskRow row, UploadCancellation cancellation);
    QCoro::Task<std::optional<QString>> sendBySession(UploadTaskRow row, UploadCancellation cancellation);
    QCoro::Task<QString> openSession(UploadTaskRow row);
    QCoro::Task<> finish(UploadTaskRow row, std::optional<QString> itemId, UploadCancellation cancellation);
    QCoro::Task<> fail(UploadTaskRow row, std::exception_ptr error, UploadCancellation cancellation);
    // The task goes back to the queue, saying it waits for the network, and the runner
    // stops until the network is back.
    QCoro::Task<> waitForNetwork(UploadTaskRow row);
    void stopWaitingForNetwork();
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
    // Taken, still queued in the table, waiting for room: in turn.
    std::deque<UploadTaskRow> m_taken;
    // Started and not yet ended, by id; m_sending of them are still in their transfer.
    QHash<QString, RunningTask> m_running;
    int m_sending = 0;
    bool m_taking = false;
    // Whether a look at the queue may find tasks to take: a trigger that comes while the
    // queue is looked at makes it look again.
    bool m_mayHoldMore = true;
    quint64 m_triggers = 0;
    // Moved on by suspend(): a task read, or a file being queued, before it belongs to
    // the account that signed out and is dropped.
    quint64 m_session = 0;
    bool m_suspended = false;
    bool m_waitingForNetwork = false;
    QTimer m_networkRetry;
    std::chrono::milliseconds m_nextNetworkRetry = firstNetworkRetry;
    FileHasher m_hasher;
    LifetimeGuard m_guard;
};

} // namespace korvane

#pragma once

#include "data_engine/db_connection.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace korvane {

namespace detail {
// One unit of work for the worker: run() on the worker thread, then complete() hands
// the outcome back to the caller's thread.
class DatabaseJob {
public:
    virtual ~DatabaseJob() = default;
    virtual void run(DbConnection& connection) = 0;
    virtual void fail(std::exception_ptr error) = 0;
    virtual void complete() = 0;
};
} // namespace detail

// Lives on the database's own thread and owns its connection. Jobs arrive as queued
// calls and run one at a time in the order they were issued; after each job the
// watched selects that read a table written by a committed transaction are re-run.
class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    explicit DatabaseWorker(QString filePath);
    ~DatabaseWorker() override;

    // Thread-safe: queue a job / a watch change for the worker.
    void submit(std::shared_ptr<detail::DatabaseJob> job);
    // Thread-safe: queue a job that runs in one transaction with the other such jobs
    // queued right before or after it (no job of another kind between them), each
    // undone alone when it fails: a burst of small writes costs one commit. A batch that
    // follows another within kCombinedGap waits for the rest of that time, gathering
    // what comes meanwhile; one after a quiet moment runs at once. With now, the batch
    // runs at the worker's next turn, without waiting for the gap, with the jobs that
    // join it until then. The order of all jobs
    // is kept.
    void submitCombined(std::shared_ptr<detail::DatabaseJob> job, bool now = false);
    static constexpr std::chrono::milliseconds kCombinedGap { 50 };
    // A re-run follows each write to the tables, or at most one every minGap (see
    // AppDatabase::watch).
    void addWatch(quint64 id, QSet<QString> tables, std::function<void(DbConnection&)> rerun,
        std::chrono::milliseconds minGap = std::chrono::milliseconds::zero());
    void removeWatch(quint64 id);
    // Closes the connection once the jobs queued before have run, then ends the thread.
    // Until the grace period ends, a job waits for a lock held by another connection as
    // usual; after it, a job that meets such a lock fails at once. Either way the failure
    // is logged, since nobody may be left to observe it.
    void shutdown(std::chrono::milliseconds grace);
    // Thread-safe: the jobs that have not started yet fail without running.
    void abandonPendingJobs();

    DbConnection& connection() { return m_connection; }
    // On the worker's thread.
    void setJobObserver(std::function<void()> observer) { m_jobObserver = std::move(observer); }

private:
    struct Watch {
        QSet<QString> tables;
        std::function<void(DbConnection&)> rerun;
        std::chrono::milliseconds minGap { 0 };
        std::chrono::steady_clock::time_point lastRun;
        // A re-run is set for the gap's end.
        bool due = false;
    };

    using JobBatch = std::vector<std::shared_ptr<detail::DatabaseJob>>;

    void runJob(const std::shared_ptr<detail::DatabaseJob>& job);
    void scheduleBatch(const std::shared_ptr<JobBatch>& batch);
    void runBatch(const std::shared_ptr<JobBatch>& batch);
    // No combined job joins the batch queued so far: what comes next runs after it.
    void sealOpenBatch();
    void announceChanges();
    void rerunWatch(quint64 id, Watch& watch);

    DbConnection m_connection;
    std::map<quint64, Watch> m_watches;
    std::function<void()> m_jobObserver;
    // The batch of combined jobs whose run is queued and that later ones may still join.
    std::mutex m_batchMutex;
    std::shared_ptr<JobBatch> m_openBatch;
    std::chrono::steady_clock::time_point m_lastBatchEnd;
    bool m_shutDown = false;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_abandoned { false };
};

} // namespace korvane

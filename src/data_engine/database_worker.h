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
    void addWatch(quint64 id, QSet<QString> tables, std::function<void(DbConnection&)> rerun);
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
    };

    void runJob(const std::shared_ptr<detail::DatabaseJob>& job);
    void announceChanges();

    DbConnection m_connection;
    std::map<quint64, Watch> m_watches;
    std::function<void()> m_jobObserver;
    bool m_shutDown = false;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_abandoned { false };
};

} // namespace korvane

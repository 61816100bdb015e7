/*
 * Runs database work on one thread by queueing calls to itself. A plain job goes through runJob;
 * combined jobs gather in the open batch, which scheduleBatch or a seal passes to runBatch as one
 * transaction. After either, announceChanges re-runs the watches of the committed tables, and only
 * then do the jobs report back through complete(). The open batch is shared between threads under
 * m_batchMutex, while the watches are touched only by queued calls and timers on the worker.
 */
#include "data_engine/database_worker.h"

#include "data_engine/data_engine_log.h"
#include "data_engine/database_error.h"

#include <QThread>
#include <QTimer>
#include <utility>
#include <sqlite3.h>

namespace korvane {

DatabaseWorker::DatabaseWorker(QString filePath)
    : m_connection(std::move(filePath))
{
}

DatabaseWorker::~DatabaseWorker() = default;

void DatabaseWorker::submit(std::shared_ptr<detail::DatabaseJob> job)
{
    // Closes the batch first, so that a combined job issued after this one starts a new batch
    // behind it instead of joining one ahead of it.
    sealOpenBatch();
    QMetaObject::invokeMethod(
        this, [this, job] { runJob(job); }, Qt::QueuedConnection);
}

void DatabaseWorker::submitCombined(std::shared_ptr<detail::DatabaseJob> job, bool now)
{
    // Set only by the call that opens the batch; later joiners queue no schedule of their own,
    // since one run takes them all.
    std::shared_ptr<JobBatch> started;
    std::shared_ptr<JobBatch> joined;
    {
        std::lock_guard lock(m_batchMutex);
        if (!m_openBatch) {
            m_openBatch = std::make_shared<JobBatch>();
            started = m_openBatch;
        }
        m_openBatch->push_back(std::move(job));
        joined = m_openBatch;
    }
    if (started) {
        QMetaObject::invokeMethod(
            this, [this, started] { scheduleBatch(started); }, Qt::QueuedConnection);
    }
    // At the worker's next turn, with whatever joins the batch until then.
    if (now) {
        // A batch may thus have several runs queued or on a timer; the first one empties it and
        // the others find nothing to do.
        QMetaObject::invokeMethod(
            this, [this, joined] { runBatch(joined); }, Qt::QueuedConnection);
    }
}

void DatabaseWorker::sealOpenBatch()
{
    std::shared_ptr<JobBatch> sealed;
    {
        std::lock_guard lock(m_batchMutex);
        // Detaching the batch under the lock means that a job either joined in time for this run
        // or opens the next batch.
        sealed = std::exchange(m_openBatch, {});
    }
    // It runs before whatever made it close, wherever its wait stood.
    if (sealed) {
        QMetaObject::invokeMethod(
            this, [this, sealed] { runBatch(sealed); }, Qt::QueuedConnection);
    }
}

void DatabaseWorker::scheduleBatch(const std::shared_ptr<JobBatch>& batch)
{
    // Right after another batch, the next one waits a moment for company: under a steady
    // stream of small writes, each commit (and each re-run of the watched selects after
    // it) then carries many of them, and the thread has time left for the rest.
    const auto due = m_lastBatchEnd + kCombinedGap;
    // With the last batch ended at 1000 ms, a call at 1020 waits 30 ms and one at 1060 runs at
    // once. The wait is rounded up to whole milliseconds, so the timer does not aim short of the
    // gap.
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) {
        runBatch(batch);
        return;
    }
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(due - now), this,
        [this, batch] { runBatch(batch); });
}

void DatabaseWorker::runBatch(const std::shared_ptr<JobBatch>& batch)
{
    JobBatch jobs;
    {
        std::lock_guard lock(m_batchMutex);
        // A sealed batch may run when a newer one is already open, and that one must stay open for
        // its own joiners.
        if (m_openBatch == batch)
            m_openBatch.reset();
        // Emptied under the same lock that joiners take, so no job can slip in between the closing
        // and the run.
        jobs.swap(*batch);
    }
    if (jobs.empty())
        return; // run already, when it was sealed
    // Marks the jobs that already hold their own error, so that a failure of the whole batch does
    // not replace it.
    std::vector<bool> failed(jobs.size(), false);
    try {
        if (m_shutDown || m_abandoned)
            throw DatabaseClosedError();
        m_connection.ensureOpen();
        m_connection.transaction([&] {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                try {
                    // Ended by a failure before (a full disk): nothing more may be written
                    // as if it were part of it.
                    if (!m_connection.transactionStillOpen())
                        throw DatabaseError(SQLITE_ABORT, QStringLiteral("The shared transaction ended"));
                    // The savepoint undoes this job alone; the catch keeps its error from leaving
                    // the transaction, so the others still commit.
                    m_connection.isolated([&] {
                        if (m_jobObserver)
                            m_jobObserver();
                        jobs[i]->run(m_connection);
                    });
                } catch (...) {
                    failed[i] = true;
                    jobs[i]->fail(std::current_exception());
                }
            }
        });
    } catch (...) {
        // Nothing of the batch was stored.
        if (m_stopping)
            qCWarning(lcDatabase) << "Arrêt de la base : instructions abandonnées";
        // Example: of three jobs, the second meets a full disk that ends the transaction. It keeps
        // its own error, the third fails with SQLITE_ABORT, COMMIT then throws, and the first,
        // though it ran well, fails here because its writes are gone.
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!failed[i])
                jobs[i]->fail(std::current_exception());
        }
    }
    // Comes before complete(), so watches not held back by their gap have re-run by the time
    // callers get their outcome.
    announceChanges();
    m_lastBatchEnd = std::chrono::steady_clock::now();
    for (const std::shared_ptr<detail::DatabaseJob>& job : jobs)
        job->complete();
}

void DatabaseWorker::runJob(const std::shared_ptr<detail::DatabaseJob>& job)
{
    try {
        if (m_shutDown || m_abandoned)
            throw DatabaseClosedError();
        m_connection.ensureOpen();
        if (m_jobObserver)
            m_jobObserver();
        job->run(m_connection);
    } catch (const std::exception& error) {
        if (m_stopping)
            qCWarning(lcDatabase) << "Arrêt de la base : instruction abandonnée :" << error.what();
        // A failure is stored in the job rather than thrown on, as an exception must not escape
        // into Qt's event loop.
        job->fail(std::current_exception());
    } catch (...) {
        if (m_stopping)
            qCWarning(lcDatabase) << "Arrêt de la base : instruction abandonnée";
        job->fail(std::current_exception());
    }
    announceChanges();
    job->complete();
}

void DatabaseWorker::announceChanges()
{
    // Still closed when the opening itself failed or after shutdown; there is nothing to announce
    // then.
    if (!m_connection.isOpen())
        return;
    const QSet<QString> changed = m_connection.takeCommittedChanges();
    if (changed.isEmpty())
        return;
    for (auto& [id, watch] : m_watches) {
        if (watch.tables.intersects(changed))
            rerunWatch(id, watch);
    }
    // A re-run never writes, but keep the set clean for the next job.
    m_connection.takeCommittedChanges();
}

void DatabaseWorker::rerunWatch(quint64 id, Watch& watch)
{
    // A timer is already set, and its re-run will read this change too.
    if (watch.due)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto next = watch.lastRun + watch.minGap;
    if (now >= next) {
        watch.rerun(m_connection);
        watch.lastRun = std::chrono::steady_clock::now();
        return;
    }
    watch.due = true;
    // Captures the id and looks it up again, because the watch may be removed before the timer
    // fires and the reference would dangle.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(next - now), this, [this, id] {
        const auto found = m_watches.find(id);
        if (found == m_watches.end() || m_shutDown || !m_connection.isOpen())
            return;
        found->second.due = false;
        found->second.rerun(m_connection);
        found->second.lastRun = std::chrono::steady_clock::now();
    });
}

void DatabaseWorker::addWatch(
    quint64 id, QSet<QString> tables, std::function<void(DbConnection&)> rerun, std::chrono::milliseconds minGap)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, tables = std::move(tables), rerun = std::move(rerun), minGap] {
            if (m_shutDown)
                return;
            // The gap counts from here, so a change 20 ms later with a minGap of 100 ms is shown
            // about 80 ms after that.
            m_watches[id] = Watch { tables, rerun, minGap, std::chrono::steady_clock::now(), false };
            rerun(m_connection); // the first emission
        },
        Qt::QueuedConnection);
}

void DatabaseWorker::removeWatch(quint64 id)
{
    // Queued like addWatch, so the removal follows an addition issued earlier and does not alter
    // the map while announceChanges walks it.
    QMetaObject::invokeMethod(
        this, [this, id] { m_watches.erase(id); }, Qt::QueuedConnection);
}

void DatabaseWorker::abandonPendingJobs()
{
    // Read at the start of each run: a job already running goes on, and the later ones fail with
    // DatabaseClosedError but still complete.
    m_abandoned = true;
}

void DatabaseWorker::shutdown(std::chrono::milliseconds grace)
{
    m_stopping = true;
    // A batch waiting out its gap on a timer would otherwise come after the close; sealing queues
    // its run ahead of it.
    sealOpenBatch();
    m_connection.stopWaitingAt(std::chrono::steady_clock::now() + grace);
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set on the worker, behind the jobs queued before, so those still find the connection
            // usable.
            m_shutDown = true;
            m_watches.clear();
            m_connection.close();
            // Quit from here, so every job queued before has run.
            thread()->quit();
        },
        Qt::QueuedConnection);
}

} // namespace korvane

#include "moc_database_worker.cpp"

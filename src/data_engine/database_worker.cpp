#include "data_engine/database_worker.h"

#include "data_engine/data_engine_log.h"

#include <QThread>

namespace korvane {

DatabaseWorker::DatabaseWorker(QString filePath)
    : m_connection(std::move(filePath))
{
}

DatabaseWorker::~DatabaseWorker() = default;

void DatabaseWorker::submit(std::shared_ptr<detail::DatabaseJob> job)
{
    QMetaObject::invokeMethod(
        this, [this, job] { runJob(job); }, Qt::QueuedConnection);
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
    if (!m_connection.isOpen())
        return;
    const QSet<QString> changed = m_connection.takeCommittedChanges();
    if (changed.isEmpty())
        return;
    for (auto& [id, watch] : m_watches) {
        if (watch.tables.intersects(changed))
            watch.rerun(m_connection);
    }
    // A re-run never writes, but keep the set clean for the next job.
    m_connection.takeCommittedChanges();
}

void DatabaseWorker::addWatch(quint64 id, QSet<QString> tables, std::function<void(DbConnection&)> rerun)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, tables = std::move(tables), rerun = std::move(rerun)] {
            if (m_shutDown)
                return;
            m_watches[id] = Watch { tables, rerun };
            rerun(m_connection); // the first emission
        },
        Qt::QueuedConnection);
}

void DatabaseWorker::removeWatch(quint64 id)
{
    QMetaObject::invokeMethod(
        this, [this, id] { m_watches.erase(id); }, Qt::QueuedConnection);
}

void DatabaseWorker::abandonPendingJobs()
{
    m_abandoned = true;
}

void DatabaseWorker::shutdown(std::chrono::milliseconds grace)
{
    m_stopping = true;
    m_connection.stopWaitingAt(std::chrono::steady_clock::now() + grace);
    QMetaObject::invokeMethod(
        this,
        [this] {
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

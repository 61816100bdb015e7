#include "data_engine/upload_task_store.h"

#include "data_engine/app_database.h"

namespace korvane {

namespace {
const QString kUploadById = QStringLiteral("\"id\" = ?");
// rowid follows insertion, and created_at holds whole seconds only.
const QString kUploadNewestFirst = QStringLiteral("\"created_at\" DESC, rowid DESC");
// The order queued tasks run in: highest priority, then oldest.
const QString kUploadInTurn = QStringLiteral("\"priority\" DESC, \"created_at\" ASC, rowid ASC");
} // namespace

UploadTaskStore::UploadTaskStore(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<> UploadTaskStore::enqueue(UploadQueueCompanion task)
{
    return m_database.combined<void>([task = std::move(task)](DbConnection& db) { db.upsert<UploadQueueTable>(task); });
}

void UploadTaskStore::setStateOn(DbConnection& db, const QString& taskId, const QString& state,
    const std::optional<QString>& error, const std::optional<QString>& sessionId)
{
    UploadQueueCompanion change;
    change.state = state;
    change.lastError = error;
    if (sessionId)
        change.sessionId = *sessionId;
    db.update<UploadQueueTable>(change, { kUploadById, { taskId } });
}

QCoro::Task<> UploadTaskStore::setState(
    QString taskId, QString state, std::optional<QString> error, std::optional<QString> sessionId)
{
    // Awaited by whoever changes a task's state before going on: at the worker's next turn.
    return m_database.combinedNow<void>(
        [taskId = std::move(taskId), state = std::move(state), error = std::move(error),
            sessionId = std::move(sessionId)](DbConnection& db) { setStateOn(db, taskId, state, error, sessionId); });
}

QCoro::Task<> UploadTaskStore::updateProgress(QString taskId, qint64 transferredBytes)
{
    return m_database.combined<void>([taskId = std::move(taskId), transferredBytes](DbConnection& db) {
        UploadQueueCompanion change;
        change.transferredBytes = transferredBytes;
        db.update<UploadQueueTable>(change, { kUploadById, { taskId } });
    });
}

QCoro::Task<> UploadTaskStore::enqueueAll(std::vector<UploadQueueCompanion> tasks)
{
    return m_database.combined<void>([tasks = std::move(tasks)](DbConnection& db) {
        for (const UploadQueueCompanion& task : tasks)
            db.upsert<UploadQueueTable>(task);
    });
}

QCoro::Task<bool> UploadTaskStore::start(QString taskId, qint64 attemptsSoFar)
{
    // At once: the send waits for it (the writes gathered so far go with it).
    return m_database.combinedNow<bool>([taskId = std::move(taskId), attemptsSoFar](DbConnection& db) {
        UploadQueueCompanion change;
        change.state = QStringLiteral("running");
        change.lastError = std::nullopt;
        change.attempts = attemptsSoFar + 1;
        return db.update<UploadQueueTable>(change, { QStringLiteral("\"id\" = ? AND \"state\" = 'queued'"), { taskId } })
            > 0;
    });
}

QCoro::Task<> UploadTaskStore::finish(QString taskId, qint64 totalBytes)
{
    // At once, as start(): the runner takes the next task only once this one is recorded.
    return m_database.combinedNow<void>([taskId = std::move(taskId), totalBytes](DbConnection& db) {
        UploadQueueCompanion change;
        change.transferredBytes = totalBytes;
        change.state = QStringLiteral("done");
        change.lastError = std::nullopt;
        db.update<UploadQueueTable>(change, { kUploadById, { taskId } });
    });
}

QCoro::Task<> UploadTaskStore::resetForSize(QString taskId, qint64 totalBytes)
{
    // The send waits for it.
    return m_database.combinedNow<void>([taskId = std::move(taskId), totalBytes](DbConnection& db) {
        UploadQueueCompanion change;
        change.totalBytes = totalBytes;
        change.sessionId = std::nullopt;
        db.update<UploadQueueTable>(change, { kUploadById, { taskId } });
    });
}

std::optional<UploadTaskRow> UploadTaskStore::nextQueuedOn(DbConnection& db)
{
    return db.selectOne<UploadQueueTable>({ QStringLiteral("\"state\" = 'queued'"), {} }, kUploadInTurn);
}

QCoro::Task<std::optional<UploadTaskRow>> UploadTaskStore::nextQueued()
{
    // The runner waits on it between two tasks: read at the worker's next turn, after the
    // writes issued before it.
    return m_database.combinedNow<std::optional<UploadTaskRow>>([](DbConnection& db) { return nextQueuedOn(db); });
}

QCoro::Task<std::vector<UploadTaskRow>> UploadTaskStore::loadAll()
{
    return m_database.combined<std::vector<UploadTaskRow>>(
        [](DbConnection& db) { return db.select<UploadQueueTable>({}, kUploadNewestFirst); });
}

std::unique_ptr<LiveQuery<std::vector<UploadTaskRow>>> UploadTaskStore::watchAll()
{
    // The whole table after each write would cost a folder of thousands of files a
    // thousand selects of thousands of rows: the list follows ten times a second at most.
    return m_database.watch<std::vector<UploadTaskRow>>({ QString::fromLatin1(UploadTaskRow::schema().sqlName) },
        [](DbConnection& db) { return db.select<UploadQueueTable>({}, kUploadNewestFirst); },
        std::chrono::milliseconds(100));
}

int UploadTaskStore::recoverOnStartupOn(DbConnection& db)
{
    UploadQueueCompanion change;
    change.state = QStringLiteral("queued");
    return db.update<UploadQueueTable>(change, { QStringLiteral("\"state\" = 'running'"), {} });
}

QCoro::Task<int> UploadTaskStore::recoverOnStartup()
{
    return m_database.combined<int>([](DbConnection& db) { return recoverOnStartupOn(db); });
}

QCoro::Task<int> UploadTaskStore::deleteTask(QString taskId)
{
    return m_database.combined<int>([taskId = std::move(taskId)](DbConnection& db) {
        return db.deleteWhere<UploadQueueTable>({ kUploadById, { taskId } });
    });
}

QCoro::Task<int> UploadTaskStore::clearTerminal()
{
    return m_database.combined<int>([](DbConnection& db) {
        return db.deleteWhere<UploadQueueTable>({ QStringLiteral("\"state\" IN ('done', 'canceled')"), {} });
    });
}

QCoro::Task<int> UploadTaskStore::clearFailed()
{
    return m_database.combined<int>([](DbConnection& db) {
        return db.deleteWhere<UploadQueueTable>({ QStringLiteral("\"state\" = 'failed'"), {} });
    });
}

QCoro::Task<int> UploadTaskStore::clearAll()
{
    return m_database.combined<int>([](DbConnection& db) { return db.deleteWhere<UploadQueueTable>({}); });
}

} // namespace korvane

/*
 * Keeps the download queue and the resume sessions in the database. The task-returning methods
 * wrap their work in a job for AppDatabase, which hands it a DbConnection; the static functions
 * ending in On hold statements that a job already running can call directly. Each job owns its
 * arguments, so it does not depend on the caller's variables. Queue rows are found by task id and
 * session rows by item id, so methods touching both tables need the two ids of the same download.
 */
#include "data_engine/download_task_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

namespace korvane {

namespace {
const QString kDownloadById = QStringLiteral("\"id\" = ?");
const QString kSessionByItem = QStringLiteral("\"item_id\" = ?");
} // namespace

DownloadTaskStore::DownloadTaskStore(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

QString DownloadTaskStore::taskIdFor(const QString& driveId, const QString& itemId)
{
    // The id is computed from the two ids alone, so a repeated request for an item finds its
    // existing row. For drive "d" and item "i" the key "d:i" encodes to "ZDpp".
    const QByteArray key = (driveId + QLatin1Char(':') + itemId).toUtf8();
    return QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding));
}

// Looks the task up and then updates or inserts it. It opens no transaction of its own: enqueue
// supplies one, and a job calling this directly must do so if both steps have to stand or fall
// together.
QString DownloadTaskStore::enqueueOn(DbConnection& db, const DownloadRequest& request, const QDateTime& now)
{
    const QString taskId = taskIdFor(request.driveId, request.itemId);
    if (db.selectOne<DownloadQueueTable>({ kDownloadById, { taskId } })) {
        // Slots left unassigned stay out of the UPDATE and keep their stored values. The row is
        // requeued whatever its state, so a done or canceled task becomes queued again.
        DownloadQueueCompanion requeue;
        requeue.fileName = request.fileName;
        requeue.totalBytes = request.totalBytes;
        requeue.state = downloadStateName(DownloadState::Queued);
        requeue.attempts = 0;
        // Assigning nullopt writes a null that clears the old error; an unassigned slot would
        // leave the old text in place.
        requeue.lastError = std::nullopt;
        db.update<DownloadQueueTable>(requeue, { kDownloadById, { taskId } });
        return taskId;
    }
    DownloadQueueCompanion task = DownloadQueueCompanion::insert({
        .id = taskId,
        .driveId = request.driveId,
        .itemId = request.itemId,
        .fileName = request.fileName,
        .targetPath = QString(),
        .createdAt = now,
    });
    task.totalBytes = request.totalBytes;
    task.state = downloadStateName(DownloadState::Queued);
    db.insert<DownloadQueueTable>(task);
    return taskId;
}

QCoro::Task<QString> DownloadTaskStore::enqueue(DownloadRequest request)
{
    // The clock is read when enqueue is called, not when the job runs, so waiting behind other
    // jobs does not shift the creation time that nextQueued sorts by.
    return m_database.transaction<QString>([request = std::move(request), now = m_clock.nowUtc()](
                                               DbConnection& db) { return enqueueOn(db, request, now); });
}

// Only reads: the task stays queued, so a second call can yield the same one until its state is
// changed. Yields nullopt when nothing is queued.
QCoro::Task<std::optional<DownloadTaskRow>> DownloadTaskStore::nextQueued()
{
    return m_database.run<std::optional<DownloadTaskRow>>([](DbConnection& db) {
        // rowid follows insertion, and created_at holds whole seconds only.
        return db.selectOne<DownloadQueueTable>(
            { QStringLiteral("\"state\" = 'queued'"), {} }, QStringLiteral("\"created_at\" ASC, rowid ASC"));
    });
}

QCoro::Task<std::optional<DownloadTaskRow>> DownloadTaskStore::taskById(QString taskId)
{
    return m_database.run<std::optional<DownloadTaskRow>>([taskId = std::move(taskId)](DbConnection& db) {
        return db.selectOne<DownloadQueueTable>({ kDownloadById, { taskId } });
    });
}

// Writes the state column alone and does not check the previous state. An unknown id matches no
// row and passes silently.
void DownloadTaskStore::setStateOn(DbConnection& db, const QString& taskId, DownloadState state)
{
    DownloadQueueCompanion change;
    change.state = downloadStateName(state);
    db.update<DownloadQueueTable>(change, { kDownloadById, { taskId } });
}

QCoro::Task<> DownloadTaskStore::setState(QString taskId, DownloadState state)
{
    return m_database.run<void>(
        [taskId = std::move(taskId), state](DbConnection& db) { setStateOn(db, taskId, state); });
}

QCoro::Task<> DownloadTaskStore::recordFailedAttempt(
    QString taskId, qint64 attempts, QString error, DownloadState state)
{
    DownloadQueueCompanion change;
    // A total that replaces the stored one, not an increment, so the caller does the counting.
    change.attempts = attempts;
    change.lastError = std::move(error);
    change.state = downloadStateName(state);
    return m_database.run<void>([taskId = std::move(taskId), change = std::move(change)](DbConnection& db) {
        db.update<DownloadQueueTable>(change, { kDownloadById, { taskId } });
    });
}

void DownloadTaskStore::persistProgressOn(DbConnection& db, const QString& taskId, const QString& itemId, qint64 bytes)
{
    // Keeps the two byte counts in step, and joins the caller's transaction if one is open. The
    // count is absolute: 4096 followed by 10240 stores 10240. Without a session row the second
    // update simply changes nothing.
    db.transaction([&] {
        DownloadQueueCompanion task;
        task.transferredBytes = bytes;
        db.update<DownloadQueueTable>(task, { kDownloadById, { taskId } });
        DownloadSessionsLocalCompanion session;
        session.bytesDone = bytes;
        db.update<DownloadSessionsLocalTable>(session, { kSessionByItem, { itemId } });
    });
}

QCoro::Task<> DownloadTaskStore::persistProgress(QString taskId, QString itemId, qint64 bytes)
{
    return m_database.run<void>([taskId = std::move(taskId), itemId = std::move(itemId), bytes](
                                    DbConnection& db) { persistProgressOn(db, taskId, itemId, bytes); });
}

// Must run before this session starts any download, because a row left by a crash looks the same
// as one being worked on. With two running rows and one paused, it returns 2 and the paused one
// stays.
int DownloadTaskStore::recoverOnStartupOn(DbConnection& db)
{
    DownloadQueueCompanion change;
    change.state = downloadStateName(DownloadState::Queued);
    return db.update<DownloadQueueTable>(change, { QStringLiteral("\"state\" = 'running'"), {} });
}

QCoro::Task<int> DownloadTaskStore::recoverOnStartup()
{
    return m_database.run<int>([](DbConnection& db) { return recoverOnStartupOn(db); });
}

QCoro::Task<int> DownloadTaskStore::cancelPending()
{
    // Paused and failed tasks keep their state, and session rows are not touched. A repeated call
    // returns 0 unless tasks were queued or started in between.
    return m_database.run<int>([](DbConnection& db) {
        DownloadQueueCompanion change;
        change.state = downloadStateName(DownloadState::Canceled);
        return db.update<DownloadQueueTable>(change, { QStringLiteral("\"state\" IN ('queued', 'running')"), {} });
    });
}

QCoro::Task<std::optional<DownloadSessionRow>> DownloadTaskStore::sessionFor(QString itemId)
{
    return m_database.run<std::optional<DownloadSessionRow>>([itemId = std::move(itemId)](DbConnection& db) {
        return db.selectOne<DownloadSessionsLocalTable>({ kSessionByItem, { itemId } });
    });
}

QCoro::Task<> DownloadTaskStore::upsertSession(DownloadSessionsLocalCompanion session)
{
    // No conflict target is given, so a clash is decided on the primary key. Columns absent from
    // the session then keep their stored values.
    return m_database.run<void>(
        [session = std::move(session)](DbConnection& db) { db.upsert<DownloadSessionsLocalTable>(session); });
}

QCoro::Task<> DownloadTaskStore::clearSession(QString itemId)
{
    return m_database.run<void>([itemId = std::move(itemId)](DbConnection& db) {
        db.deleteWhere<DownloadSessionsLocalTable>({ kSessionByItem, { itemId } });
    });
}

void DownloadTaskStore::completeOn(DbConnection& db, const DownloadCompletion& completion, const QDateTime& now)
{
    // If any of the three writes throws, none is kept, so a task cannot be marked done without its
    // cached file being recorded.
    db.transaction([&] {
        CachedFilesCompanion cached = CachedFilesCompanion::insert({
            .itemId = completion.itemId,
            .path = completion.cachedPath,
            .lastAccessAt = now,
        });
        cached.size = completion.size;
        cached.contentHash = completion.contentHash;
        db.upsert<CachedFilesTable>(cached);

        DownloadQueueCompanion done;
        done.targetPath = completion.cachedPath;
        // Both counts take the size on disk, replacing the size given at request time: for a task
        // queued with 1000 bytes whose file has 1024, both become 1024.
        done.totalBytes = completion.size;
        done.transferredBytes = completion.size;
        done.state = downloadStateName(DownloadState::Done);
        done.etag = completion.etag;
        done.lastError = std::nullopt;
        db.update<DownloadQueueTable>(done, { kDownloadById, { completion.taskId } });

        db.deleteWhere<DownloadSessionsLocalTable>({ kSessionByItem, { completion.itemId } });
    });
}

QCoro::Task<> DownloadTaskStore::complete(DownloadCompletion completion)
{
    return m_database.run<void>([completion = std::move(completion), now = m_clock.nowUtc()](
                                    DbConnection& db) { completeOn(db, completion, now); });
}

} // namespace korvane

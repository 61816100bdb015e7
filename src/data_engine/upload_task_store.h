#pragma once

#include "data_engine/live_query.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class AppDatabase;
class DbConnection;

// The upload queue's table: one row per file to send, read and written only here.
// States: "queued", "running", "done", "failed", "canceled". The conflict mode chosen at
// enqueue ("rename") is kept in the row, so that it outlives a restart.
// Every statement shares its transaction with those issued right beside it (see
// AppDatabase::combined): a burst of writes (a folder's rows, progress) costs one commit.
class UploadTaskStore {
public:
    explicit UploadTaskStore(AppDatabase& database);

    // Inserts the task, or sets its present columns when the id exists.
    QCoro::Task<> enqueue(UploadQueueCompanion task);
    // Sets state and last_error (NULL without an error), and session_id when given.
    QCoro::Task<> setState(QString taskId, QString state, std::optional<QString> error = std::nullopt,
        std::optional<QString> sessionId = std::nullopt);
    QCoro::Task<> updateProgress(QString taskId, qint64 transferredBytes);
    // As enqueue() for each task, in their order, in one write.
    QCoro::Task<> enqueueAll(std::vector<UploadQueueCompanion> tasks);
    // The task read as next starts: "running", last_error cleared and one more run
    // counted in attempts, only while the row is still "queued" (a cancel, a removal or
    // the local data purge may have come first). The caller waits for it before sending,
    // so that a later run knows an earlier one may have reached the service. True when
    // it was.
    QCoro::Task<bool> start(QString taskId, qint64 attemptsSoFar);
    // The service accepted the whole file: every byte counted and "done", error cleared.
    QCoro::Task<> finish(QString taskId, qint64 totalBytes);
    // The file's size changed since it was queued: records the new size and forgets the
    // resumable session, which was opened for the old one.
    QCoro::Task<> resetForSize(QString taskId, qint64 totalBytes);
    // The queued task to run next: highest priority, then oldest; tasks queued within
    // the same second run in the order they were queued.
    QCoro::Task<std::optional<UploadTaskRow>> nextQueued();
    // Every task, newest first.
    QCoro::Task<std::vector<UploadTaskRow>> loadAll();
    std::unique_ptr<LiveQuery<std::vector<UploadTaskRow>>> watchAll();
    // Tasks a crash left "running" go back to "queued", nothing else changes; returns
    // how many.
    QCoro::Task<int> recoverOnStartup();
    QCoro::Task<int> deleteTask(QString taskId);
    // Deletes the tasks in "done" or "canceled".
    QCoro::Task<int> clearTerminal();
    QCoro::Task<int> clearFailed();
    // Every row, whatever its state: what a signed-out account leaves for nobody.
    QCoro::Task<int> clearAll();

    // The same statements, for use inside a job on the worker.
    static void setStateOn(DbConnection& db, const QString& taskId, const QString& state,
        const std::optional<QString>& error, const std::optional<QString>& sessionId);
    static int recoverOnStartupOn(DbConnection& db);
    static std::optional<UploadTaskRow> nextQueuedOn(DbConnection& db);

private:
    AppDatabase& m_database;
};

} // namespace korvane

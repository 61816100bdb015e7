#pragma once

#include "data_engine/download_request.h"
#include "data_engine/download_state.h"
#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

class AppDatabase;
class Clock;
class DbConnection;

// What a finished download leaves behind, written in one transaction.
struct DownloadCompletion {
    QString taskId;
    QString itemId;
    QString cachedPath; // the final file in the download cache
    qint64 size = 0; // its size on disk
    std::optional<QString> etag; // of the response that completed it
    std::optional<QString> contentHash; // the hash the file was checked against, if any
};

// The download manager's tables: the queue (one row per drive item, reused by every
// request for it) and the resume state of unfinished downloads. States are the names
// of DownloadState.
class DownloadTaskStore {
public:
    DownloadTaskStore(AppDatabase& database, const Clock& clock);

    // Base64url, with padding, of the UTF-8 bytes of "<driveId>:<itemId>".
    static QString taskIdFor(const QString& driveId, const QString& itemId);

    // Stores the item's task as queued: a new row with an empty target path, or the
    // existing one with the request's name and size, no attempts and no error, keeping
    // its creation time, progress, target path and entity tag. Yields the task id.
    QCoro::Task<QString> enqueue(DownloadRequest request);
    // The queued task queued first; tasks queued within the same second run in the
    // order they were queued.
    QCoro::Task<std::optional<DownloadTaskRow>> nextQueued();
    QCoro::Task<std::optional<DownloadTaskRow>> taskById(QString taskId);
    QCoro::Task<> setState(QString taskId, DownloadState state);
    // After a failed attempt: attempts, error and the next state in one update.
    QCoro::Task<> recordFailedAttempt(QString taskId, qint64 attempts, QString error, DownloadState state);
    // Bytes in the partial file, into the queue row and the item's session row.
    QCoro::Task<> persistProgress(QString taskId, QString itemId, qint64 bytes);
    // Tasks a crash left "running" go back to "queued", nothing else changes; returns
    // how many.
    QCoro::Task<int> recoverOnStartup();
    // Every queued or running task becomes "canceled"; returns how many.
    QCoro::Task<int> cancelPending();

    QCoro::Task<std::optional<DownloadSessionRow>> sessionFor(QString itemId);
    // Inserts or replaces the item's session once the response headers are in.
    QCoro::Task<> upsertSession(DownloadSessionsLocalCompanion session);
    QCoro::Task<> clearSession(QString itemId);
    // The cached copy recorded (keeping its pinned and encrypted flags), the task done
    // and the session gone, all or nothing.
    QCoro::Task<> complete(DownloadCompletion completion);

    // The same statements, for use inside a job on the worker.
    static QString enqueueOn(DbConnection& db, const DownloadRequest& request, const QDateTime& now);
    static void setStateOn(DbConnection& db, const QString& taskId, DownloadState state);
    static void persistProgressOn(DbConnection& db, const QString& taskId, const QString& itemId, qint64 bytes);
    static int recoverOnStartupOn(DbConnection& db);
    static void completeOn(DbConnection& db, const DownloadCompletion& completion, const QDateTime& now);

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane

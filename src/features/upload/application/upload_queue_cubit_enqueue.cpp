// The queue's intake: files turned into rows of upload_queue (one write for many), after
// the checks a file must pass before it may wait for its turn.
#include "features/upload/application/upload_queue_cubit.h"

#include "core/common/clock.h"
#include "data_engine/upload_task_store.h"
#include "features/upload/application/upload_size_text.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_log.h"
#include "features/upload/domain/local_file_error.h"
#include "features/upload/domain/upload_status.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

// Runs the batch intake with a single request and turns its error back into an exception. One
// request gives exactly one entry, so front() is valid.
QCoro::Task<> UploadQueueCubit::enqueue(QString driveId, QString localPath, QString parentId,
    std::optional<QString> onConflict, std::optional<QString> overrideName)
{
    std::vector<UploadRequest> files { UploadRequest { std::move(driveId), std::move(localPath), std::move(parentId),
        std::move(onConflict), std::move(overrideName) } };
    QCoro::Task<std::vector<std::exception_ptr>> queueing = enqueueFiles(std::move(files), 0);
    const std::vector<std::exception_ptr> errors = co_await std::move(queueing);
    if (errors.front())
        std::rethrow_exception(errors.front());
}

QCoro::Task<std::vector<std::exception_ptr>> UploadQueueCubit::enqueueAll(std::vector<UploadRequest> files)
{
    QCoro::Task<std::vector<std::exception_ptr>> queueing = enqueueFiles(std::move(files), 0);
    std::vector<std::exception_ptr> errors = co_await std::move(queueing);
    co_return errors;
}

// Works in three steps: look at the files on disk, fetch the limits once, then write the rows
// together. The result has one entry per request, at the same index. Only a file that was not
// found gets an error; one over its limit gets a failed row and a null entry.
QCoro::Task<std::vector<std::exception_ptr>> UploadQueueCubit::enqueueFiles(
    std::vector<UploadRequest> files, int priorAttempts)
{
    struct Found {
        // Points into files, which lives in the coroutine's frame and is not resized, so the
        // pointer stays valid across the awaits below.
        const UploadRequest* upload;
        QString absolutePath;
        QString name;
        qint64 size = 0;
    };
    std::vector<std::exception_ptr> errors(files.size());
    std::vector<Found> found;
    found.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const UploadRequest& upload = files[i];
        const QFileInfo file(upload.localPath);
        // A directory exists but is not a file, so it is refused here too.
        if (!file.exists() || !file.isFile()) {
            errors[i] = std::make_exception_ptr(LocalFileError(upload.localPath, QStringLiteral("fichier introuvable")));
            continue;
        }
        // An empty override counts as none, and the name on disk is used. The chosen name is also
        // the one the size limit is looked up by.
        const QString name
            = upload.overrideName && !upload.overrideName->isEmpty() ? *upload.overrideName : file.fileName();
        found.push_back(Found { &upload, file.absoluteFilePath(), name, file.size() });
    }
    // Checked after the files were looked at, so missing ones are still reported. The others are
    // only logged and keep a null entry: a null entry therefore does not prove that a row was
    // written.
    if (m_suspended) {
        for (const Found& file : found)
            qCInfo(lcUpload) << "aucune session ouverte, envoi non mis en file:" << file.name;
        co_return errors;
    }
    if (found.empty())
        co_return errors;
    // Remembered before the wait for the limits. If suspend() moves m_session on meanwhile, these
    // files belong to the account that signed out, and no row is written for them.
    const quint64 session = m_session;

    // The limit is checked before the row exists: a running loop could otherwise take
    // a file that is about to be refused.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::optional<FileSizeLimits> limits = co_await m_limits.get();
    if (!alive || session != m_session)
        co_return errors;
    std::vector<UploadQueueCompanion> rows;
    rows.reserve(found.size());
    bool anyToRun = false;
    // Read once, so the rows of one batch share the same createdAt.
    const QDateTime now = m_clock.nowUtc();
    for (const Found& file : found) {
        std::optional<QString> refusal;
        // Without limits no file is refused here, and the rows are queued as they are.
        if (limits) {
            const qint64 limit = limits->maxBytesFor(file.name);
            // A limit of zero or less means none, and a file of exactly the limit passes: with a
            // limit of 1000 bytes, 1000 is accepted and 1001 is refused.
            if (limit > 0 && limit < file.size)
                refusal = fileTooLargeText(file.name, file.size, limit);
        }
        UploadQueueCompanion row
            = UploadQueueCompanion::insert({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                .driveId = file.upload->driveId,
                .parentId = file.upload->parentId,
                .fileName = file.name,
                .localPath = file.absolutePath,
                .createdAt = now });
        row.totalBytes = file.size;
        // Set only when a replaced task had been tried before; a new file leaves the column unset.
        if (priorAttempts > 0)
            row.attempts = priorAttempts;
        if (file.upload->onConflict)
            row.onConflict = *file.upload->onConflict;
        // The refused file still gets its row, already failed and with the message as its last
        // error, so the refusal shows among the tasks instead of being thrown.
        if (refusal) {
            row.state = upload_state::failed;
            row.lastError = *refusal;
        }
        // Stays false when every file was refused, and the runner is then not woken for nothing.
        anyToRun = anyToRun || !refusal;
        rows.push_back(std::move(row));
    }
    co_await m_store.enqueueAll(std::move(rows));
    if (!alive)
        co_return errors;
    if (anyToRun)
        startRunner();
    co_return errors;
}

// Deletes the matching failed rows first, keeping their highest attempt count, then queues the
// file through the same intake as enqueue().
QCoro::Task<> UploadQueueCubit::enqueueReplacingFailed(QString driveId, QString localPath, QString parentId,
    std::optional<QString> onConflict, std::optional<QString> overrideName)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Rows hold absolute paths, so a relative localPath has to be made absolute before it can
    // match one.
    const QString absolutePath = QFileInfo(localPath).absoluteFilePath();
    const quint64 session = m_session;
    const std::vector<UploadTaskRow> rows = co_await m_store.loadAll();
    if (!alive || session != m_session)
        co_return;
    // A failed send may still have reached the service (its answer lost): the new task
    // inherits the record of it and looks for the item before sending.
    int priorAttempts = 0;
    for (const UploadTaskRow& row : rows) {
        // The file name and the conflict mode are not compared: failed tasks of the same file to
        // the same folder are replaced even if they asked for another name.
        if (row.state == upload_state::failed && row.driveId == driveId && row.parentId == parentId
            && row.localPath == absolutePath) {
            // With two failed rows of 1 and 3 attempts, the new row starts from 3.
            priorAttempts = std::max(priorAttempts, int(row.attempts));
            const int removed = co_await m_store.deleteTask(row.id);
            Q_UNUSED(removed);
            if (!alive)
                co_return;
        }
    }
    std::vector<UploadRequest> files { UploadRequest { std::move(driveId), std::move(localPath), std::move(parentId),
        std::move(onConflict), std::move(overrideName) } };
    QCoro::Task<std::vector<std::exception_ptr>> queueing = enqueueFiles(std::move(files), priorAttempts);
    const std::vector<std::exception_ptr> errors = co_await std::move(queueing);
    if (errors.front())
        std::rethrow_exception(errors.front());
}

// Reads the table, not the published state, so it also answers while that state is empty. A file
// waiting for two folders is listed twice.
QCoro::Task<QStringList> UploadQueueCubit::pendingLocalPaths(QString driveId)
{
    const std::vector<UploadTaskRow> rows = co_await m_store.loadAll();
    QStringList paths;
    for (const UploadTaskRow& row : rows) {
        // A row left running by a crash is queued again by the recovery.
        if (row.driveId == driveId && (row.state == upload_state::queued || row.state == upload_state::running))
            paths.append(row.localPath);
    }
    co_return paths;
}

} // namespace korvane

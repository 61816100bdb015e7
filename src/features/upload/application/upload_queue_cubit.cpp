#include "features/upload/application/upload_queue_cubit.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/upload_task_store.h"
#include "features/upload/application/upload_error_text.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_log.h"
#include "features/upload/domain/local_file_error.h"
#include "features/upload/domain/upload_canceled_error.h"
#include "features/upload/domain/upload_status.h"
#include "services/capabilities/capabilities_service.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <vector>

namespace korvane {

namespace {

bool hasSession(const UploadTaskRow& row)
{
    return row.sessionId && !row.sessionId->isEmpty();
}

// A session's bytes on the service belong to the file as it was when they were sent.
// Without a record of that version, a file modified after it was queued may differ
// from them, so its session is not resumed (files on this road are under 4 MiB).
bool modifiedSinceQueued(const UploadTaskRow& row)
{
    const QFileInfo info(row.localPath);
    return info.lastModified().toSecsSinceEpoch() > row.createdAt.toSecsSinceEpoch();
}

UploadTask taskFromRow(const UploadTaskRow& row)
{
    return UploadTask { row.id, row.fileName, row.totalBytes, row.sessionId, row.transferredBytes,
        uploadStatusFromState(row.state), row.lastError };
}

} // namespace

UploadQueueCubit::UploadQueueCubit(UploadRepository& repository, UploadTaskStore& store,
    CapabilitiesService& capabilities, FileLimitsService& limits, const Clock& clock, QObject* parent, Start start)
    : StateHolder<QList<UploadTask>>({}, parent)
    , m_repository(repository)
    , m_store(store)
    , m_capabilities(capabilities)
    , m_limits(limits)
    , m_clock(clock)
    , m_suspended(start == Start::AwaitingSignIn)
{
    fireAndForget(bootstrap(), QStringLiteral("UploadQueueCubit.bootstrap"));
}

UploadQueueCubit::~UploadQueueCubit()
{
    if (m_runningId)
        m_runningCancellation.cancel();
}

void UploadQueueCubit::close()
{
    m_watch.reset();
    StateHolder::close();
}

QCoro::Task<> UploadQueueCubit::bootstrap()
{
    const LifetimeGuard::Watch open = watch();
    const int recovered = co_await m_store.recoverOnStartup();
    Q_UNUSED(recovered);
    if (!open)
        co_return;
    m_watch = m_store.watchAll();
    connect(m_watch.get(), &LiveQueryBase::updated, this, [this] { publishRows(m_watch->value()); });
    const std::vector<UploadTaskRow> rows = co_await m_store.loadAll();
    if (!open)
        co_return;
    publishRows(rows);
    startRunner();
}

void UploadQueueCubit::publishRows(const std::vector<UploadTaskRow>& rows)
{
    // Without a session the rows are nobody's to see.
    if (m_suspended) {
        publish({});
        return;
    }
    QList<UploadTask> tasks;
    tasks.reserve(qsizetype(rows.size()));
    for (const UploadTaskRow& row : rows)
        tasks.append(taskFromRow(row));
    publish(std::move(tasks));
}

std::optional<UploadTask> UploadQueueCubit::findTask(const QString& taskId) const
{
    for (const UploadTask& task : state()) {
        if (task.id == taskId)
            return task;
    }
    return std::nullopt;
}

bool UploadQueueCubit::isRunning(const QString& taskId) const
{
    return m_runningId == taskId;
}

// ---- the session ------------------------------------------------------------------------

QCoro::Task<> UploadQueueCubit::suspend()
{
    m_suspended = true;
    ++m_session;
    // The session's tokens are already gone: the request is only aborted, the service
    // lets its upload session expire.
    if (m_runningId)
        m_runningCancellation.cancel();
    publish({});
    // The aborted task writes nothing more; back in the queue, it is looked for on the
    // service before being sent again, as after a crash.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const int requeued = co_await m_store.recoverOnStartup();
    if (alive && requeued > 0)
        qCInfo(lcUpload) << requeued << "envoi(s) interrompu(s) par la fin de session, remis en file";
}

void UploadQueueCubit::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    fireAndForget(reloadAndRun(), QStringLiteral("UploadQueueCubit.resume"));
}

QCoro::Task<> UploadQueueCubit::reloadAndRun()
{
    const LifetimeGuard::Watch open = watch();
    const quint64 session = m_session;
    const std::vector<UploadTaskRow> rows = co_await m_store.loadAll();
    if (!open || session != m_session || m_suspended)
        co_return;
    publishRows(rows);
    startRunner();
}

// ---- the runner ------------------------------------------------------------------------

void UploadQueueCubit::startRunner()
{
    fireAndForget(drain(), QStringLiteral("UploadQueueCubit.drain"));
}

QCoro::Task<> UploadQueueCubit::drain()
{
    if (m_draining) {
        m_drainAgain = true;
        co_return;
    }
    m_draining = true;
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    try {
        do {
            m_drainAgain = false;
            while (!isClosed() && !m_suspended) {
                const quint64 session = m_session;
                const std::optional<UploadTaskRow> next = co_await m_store.nextQueued();
                if (!alive)
                    co_return;
                // Read for a session that ended: the account's rows wait for its return.
                if (!next || session != m_session)
                    break;
                QCoro::Task<> running = runTask(*next);
                co_await std::move(running);
                if (!alive)
                    co_return;
            }
        } while (m_drainAgain && !isClosed() && !m_suspended);
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive)
        co_return;
    m_draining = false;
    // A database failure: the next trigger starts the runner again.
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> UploadQueueCubit::runTask(UploadTaskRow row)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 session = m_session;
    // Stored before any byte leaves (a run cut after this is known to the next one), and
    // only while the row is still queued: a task cancelled, removed or dropped with the
    // local data since it was read is not sent.
    const bool started = co_await m_store.start(row.id, row.attempts);
    if (!alive || !started || session != m_session || isClosed())
        co_return;
    const UploadCancellation cancellation;
    m_runningId = row.id;
    m_runningCancellation = cancellation;

    std::optional<QString> itemId;
    std::exception_ptr transferError;
    try {
        std::optional<QString> sent = co_await transfer(row, cancellation);
        itemId = std::move(sent);
    } catch (...) {
        transferError = std::current_exception();
    }
    if (!alive)
        co_return;
    // Recording the outcome can fail only in the database; that escapes the runner.
    std::exception_ptr recordError;
    try {
        if (transferError)
            co_await fail(row, transferError, cancellation);
        else
            co_await finish(row, itemId, cancellation);
    } catch (...) {
        recordError = std::current_exception();
    }
    if (!alive)
        co_return;
    m_runningId.reset();
    if (recordError)
        std::rethrow_exception(recordError);
}

QCoro::Task<std::optional<QString>> UploadQueueCubit::transfer(UploadTaskRow row, UploadCancellation cancellation)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QFileInfo file(row.localPath);
    if (!file.exists() || !file.isFile())
        throw LocalFileError(row.localPath, QStringLiteral("fichier introuvable"));
    // The file is sent as it is now; a session opened for another size is of no use.
    if (file.size() != row.totalBytes) {
        const qint64 size = file.size();
        co_await m_store.resetForSize(row.id, size);
        if (!alive)
            throw UploadCanceledError();
        row.totalBytes = file.size();
        row.sessionId.reset();
    }

    QCoro::Task<std::optional<QString>> looking = findEarlierLanding(row);
    const std::optional<QString> landed = co_await std::move(looking);
    if (!alive || cancellation.isCancelled())
        throw UploadCanceledError();
    if (landed) {
        qCInfo(lcUpload) << "fichier deja recu par le service lors d'un envoi precedent, non renvoye:" << row.fileName;
        co_return landed;
    }

    const std::optional<qint64> announced = co_await m_capabilities.uploadSimplePathMaxBytes();
    if (!alive || cancellation.isCancelled())
        throw UploadCanceledError();
    const qint64 simpleMax = announced && *announced >= 1 && *announced < kDefaultSimplePathMaxBytes
        ? *announced
        : kDefaultSimplePathMaxBytes;
    const QString mimeType = guessMimeType(row.fileName);
    UploadProgress progress = progressHandler(row.id, cancellation);

    if (row.totalBytes >= 1 && row.totalBytes < simpleMax && !hasSession(row)) {
        const QString itemId = co_await m_repository.uploadSmall(row.driveId, row.localPath, mimeType, row.fileName,
            row.onConflict, std::move(progress), row.parentId, cancellation);
        co_return itemId;
    }
    if (row.totalBytes < kSessionCeilingBytes) {
        std::optional<QString> itemId = co_await sendBySession(row, cancellation);
        co_return itemId;
    }
    const QString itemId = co_await m_repository.uploadBlocks(row.driveId, row.localPath, mimeType, row.fileName,
        std::move(progress), row.parentId, row.onConflict, cancellation);
    co_return itemId;
}

QCoro::Task<std::optional<QString>> UploadQueueCubit::findEarlierLanding(UploadTaskRow row)
{
    // Only this task's own earlier run (cut by a crash or a sign-out, or whose answer was
    // lost) may have made an item to take. Another task's item is never this one's, even
    // of the same file: "keep both" of a file sent before asks for a second copy.
    if (row.attempts < 1)
        co_return std::nullopt;
    QCoro::Task<FileDigest> hashing = m_hasher.sha256(row.localPath);
    const FileDigest digest = co_await std::move(hashing);
    if (!digest.sha256)
        throw LocalFileError(row.localPath, digest.error);
    // A failure to ask fails the task: sending blind could make the file twice.
    QCoro::Task<std::optional<QString>> finding
        = m_repository.findLanded(row.driveId, row.parentId, row.fileName, *digest.sha256);
    std::optional<QString> found = co_await std::move(finding);
    co_return found;
}

QCoro::Task<QString> UploadQueueCubit::openSession(UploadTaskRow row)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString sessionId
        = co_await m_repository.createSession(row.driveId, row.fileName, row.onConflict, row.parentId, row.totalBytes);
    if (!alive)
        throw UploadCanceledError();
    co_await m_store.setState(row.id, upload_state::running, std::nullopt, sessionId);
    if (!alive)
        throw UploadCanceledError();
    co_return sessionId;
}

QCoro::Task<std::optional<QString>> UploadQueueCubit::sendBySession(UploadTaskRow row, UploadCancellation cancellation)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    QString sessionId = row.sessionId.value_or(QString());
    bool needsNewSession = sessionId.isEmpty() || modifiedSinceQueued(row);
    qint64 offset = 0;
    if (!needsNewSession) {
        std::optional<qint64> received;
        std::exception_ptr error;
        try {
            const qint64 answer = co_await m_repository.getReceivedBytes(sessionId);
            received = answer;
        } catch (...) {
            error = std::current_exception();
        }
        if (!alive || cancellation.isCancelled())
            throw UploadCanceledError();
        if (error && upload_errors::isSessionExpired(error))
            needsNewSession = true;
        else
            offset = received.value_or(row.transferredBytes);
        if (!needsNewSession && (offset < 0 || offset >= row.totalBytes))
            needsNewSession = true;
    }
    if (needsNewSession) {
        sessionId = co_await openSession(row);
        offset = 0;
    }
    if (offset > 0) {
        co_await m_store.updateProgress(row.id, offset);
        if (!alive)
            throw UploadCanceledError();
    }

    bool renewed = false;
    for (;;) {
        std::exception_ptr error;
        UploadProgress progress = progressHandler(row.id, cancellation);
        try {
            std::optional<QString> itemId = co_await m_repository.uploadChunks(
                row.localPath, std::move(progress), sessionId, offset, row.totalBytes, cancellation);
            co_return itemId;
        } catch (...) {
            error = std::current_exception();
        }
        if (!alive)
            throw UploadCanceledError();
        // An expired session (410) is replaced once; a second expiry ends the task.
        if (renewed || cancellation.isCancelled() || !upload_errors::isSessionExpired(error))
            std::rethrow_exception(error);
        renewed = true;
        sessionId = co_await openSession(row);
        offset = 0;
    }
}

UploadProgress UploadQueueCubit::progressHandler(const QString& taskId, const UploadCancellation& cancellation)
{
    auto lastWritten = std::make_shared<qint64>(-1);
    UploadTaskStore* store = &m_store;
    return [store, taskId, cancellation, lastWritten, alive = m_guard.watch()](qint64 done, qint64) {
        if (!alive || cancellation.isCancelled() || done == *lastWritten)
            return;
        *lastWritten = done;
        // Not awaited: it writes one column and never undoes a change of state.
        fireAndForget(store->updateProgress(taskId, done), QStringLiteral("UploadQueueCubit.progress"));
    };
}

QCoro::Task<> UploadQueueCubit::finish(
    UploadTaskRow row, std::optional<QString> itemId, UploadCancellation cancellation)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const LifetimeGuard::Watch open = watch();
    if (cancellation.isCancelled())
        co_return;
    co_await m_store.finish(row.id, row.totalBytes);
    if (!alive || !open || cancellation.isCancelled())
        co_return;
    Q_EMIT completed(UploadCompletion { row.id, row.driveId, row.parentId, row.fileName, row.localPath, itemId });
}

QCoro::Task<> UploadQueueCubit::fail(UploadTaskRow row, std::exception_ptr error, UploadCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return;
    const LifetimeGuard::Watch open = watch();
    const bool orphaned = upload_errors::orphanedTaskReason(error).has_value();
    if (orphaned) {
        // The drive, the folder or the right to write is gone: the task leaves the panel
        // without a word.
        qCInfo(lcUpload) << "destination disparue, envoi retire de la file:" << row.fileName;
        const int removed = co_await m_store.deleteTask(row.id);
        Q_UNUSED(removed);
    } else {
        const QString reason
            = upload_errors::isNameConflict(error) ? upload_errors::nameConflictText : upload_errors::failedTaskText(error);
        co_await m_store.setState(row.id, upload_state::failed, reason);
    }
    if (!open || cancellation.isCancelled())
        co_return;
    // A name conflict is settled by the mirror's "rename"; an orphan by its folder coming
    // back. Only what the service refuses of the file itself is a refusal.
    const bool settledElsewhere = upload_errors::isNameConflict(error) || orphaned;
    const std::optional<QString> refusal = settledElsewhere ? std::nullopt : upload_errors::refusalOf(error);
    Q_EMIT gaveUp(
        UploadCompletion { row.id, row.driveId, row.parentId, row.fileName, row.localPath, std::nullopt, refusal });
}

QString UploadQueueCubit::guessMimeType(const QString& fileName)
{
    static const QHash<QString, QString> types {
        { QStringLiteral("pdf"), QStringLiteral("application/pdf") },
        { QStringLiteral("png"), QStringLiteral("image/png") },
        { QStringLiteral("jpg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("gif"), QStringLiteral("image/gif") },
        { QStringLiteral("webp"), QStringLiteral("image/webp") },
        { QStringLiteral("txt"), QStringLiteral("text/plain") },
        { QStringLiteral("csv"), QStringLiteral("text/csv") },
        { QStringLiteral("json"), QStringLiteral("application/json") },
        { QStringLiteral("zip"), QStringLiteral("application/zip") },
        { QStringLiteral("mp4"), QStringLiteral("video/mp4") },
        { QStringLiteral("mp3"), QStringLiteral("audio/mpeg") },
        { QStringLiteral("doc"), QStringLiteral("application/msword") },
        { QStringLiteral("docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") },
        { QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel") },
        { QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") },
        { QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint") },
        { QStringLiteral("pptx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation") },
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return types.value(extension, QStringLiteral("application/octet-stream"));
}

} // namespace korvane

#include "moc_upload_queue_cubit.cpp"

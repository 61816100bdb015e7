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

// A task without a conflict mode counts its run when it is taken, ahead of its turn, with
// many others in one write: after a crash it may then look on the service for an item it
// never sent, under its name and holding its bytes. Such a task asks for those bytes
// under that name, so an item that holds them there is what it was to make: taking it
// sends nothing twice and leaves what the user asked for. A task with "rename" asks for
// one more copy beside what its name holds and must never take an item it did not make:
// it counts its run only as it starts, in a write the send waits for.
bool countedWhenTaken(const UploadTaskRow& row)
{
    return !row.onConflict;
}

// Two tasks that must not run at once: the service would take the later for a conflict
// with the earlier, or a block upload would settle on the same free name.
QString destinationOf(const UploadTaskRow& row)
{
    return row.driveId + QLatin1Char('\n') + row.parentId + QLatin1Char('\n') + row.fileName.toCaseFolded();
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
    m_networkRetry.setSingleShot(true);
    connect(&m_networkRetry, &QTimer::timeout, this, [this] {
        if (!m_waitingForNetwork)
            return;
        m_waitingForNetwork = false;
        startRunner();
    });
    fireAndForget(bootstrap(), QStringLiteral("UploadQueueCubit.bootstrap"));
}

UploadQueueCubit::~UploadQueueCubit()
{
    releaseTaken();
    for (RunningTask& task : m_running)
        task.cancellation.cancel();
}

void UploadQueueCubit::close()
{
    m_networkRetry.stop();
    m_watch.reset();
    releaseTaken();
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
    return m_running.contains(taskId);
}

// ---- the session ------------------------------------------------------------------------

QCoro::Task<> UploadQueueCubit::suspend()
{
    m_suspended = true;
    ++m_session;
    stopWaitingForNetwork();
    // The session's tokens are already gone: the requests are only aborted, the service
    // lets their upload sessions expire.
    for (RunningTask& task : m_running)
        task.cancellation.cancel();
    releaseTaken();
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

void UploadQueueCubit::networkReturned()
{
    if (!m_waitingForNetwork || m_suspended || isClosed())
        return;
    stopWaitingForNetwork();
    startRunner();
}

void UploadQueueCubit::stopWaitingForNetwork()
{
    m_waitingForNetwork = false;
    m_networkRetry.stop();
    m_nextNetworkRetry = firstNetworkRetry;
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
    ++m_triggers;
    m_mayHoldMore = true;
    pump();
}

void UploadQueueCubit::pump()
{
    if (isClosed() || m_suspended || m_waitingForNetwork)
        return;
    while (m_sending < kInFlight) {
        // The first in turn whose file and name no running task holds.
        const auto next = std::find_if(m_taken.begin(), m_taken.end(), [this](const UploadTaskRow& row) {
            const QString destination = destinationOf(row);
            return std::none_of(m_running.cbegin(), m_running.cend(), [&](const RunningTask& task) {
                return task.localPath == row.localPath || task.destination == destination;
            });
        });
        if (next == m_taken.end())
            break;
        UploadTaskRow row = std::move(*next);
        m_taken.erase(next);
        const UploadCancellation cancellation;
        m_running.insert(row.id, RunningTask { cancellation, row.localPath, destinationOf(row) });
        ++m_sending;
        fireAndForget(runTask(std::move(row), cancellation), QStringLiteral("UploadQueueCubit.run"));
    }
    if (!m_taking && m_mayHoldMore && int(m_taken.size()) < kTakenAhead * 3 / 4)
        fireAndForget(takeQueued(), QStringLiteral("UploadQueueCubit.take"));
}

QCoro::Task<> UploadQueueCubit::takeQueued()
{
    m_taking = true;
    const quint64 triggers = m_triggers;
    const quint64 session = m_session;
    const int wanted = kTakenAhead - int(m_taken.size());
    QStringList skipped = m_running.keys();
    for (const UploadTaskRow& row : m_taken)
        skipped.append(row.id);
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::vector<UploadTaskRow> rows;
    std::exception_ptr error;
    try {
        rows = co_await m_store.takeQueued(wanted, std::move(skipped));
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive)
        co_return;
    m_taking = false;
    if (error) {
        // The database failed: the next trigger looks again.
        m_mayHoldMore = false;
        std::rethrow_exception(error);
    }
    // Taken for a session that ended, or while nothing may start: they go back.
    if (session != m_session || isClosed() || m_suspended || m_waitingForNetwork) {
        for (const UploadTaskRow& row : rows)
            giveBack(row);
        co_return;
    }
    for (UploadTaskRow& row : rows)
        m_taken.push_back(std::move(row));
    // A task queued while the answer was on its way is taken at the next look.
    if (int(rows.size()) < wanted && triggers == m_triggers)
        m_mayHoldMore = false;
    pump();
}

void UploadQueueCubit::dropTaken(const QString& taskId)
{
    const auto taken
        = std::find_if(m_taken.begin(), m_taken.end(), [&](const UploadTaskRow& row) { return row.id == taskId; });
    if (taken == m_taken.end())
        return;
    giveBack(*taken);
    m_taken.erase(taken);
}

void UploadQueueCubit::releaseTaken()
{
    for (const UploadTaskRow& row : m_taken)
        giveBack(row);
    m_taken.clear();
}

void UploadQueueCubit::giveBack(const UploadTaskRow& row)
{
    if (countedWhenTaken(row))
        fireAndForget(m_store.release(row.id, row.attempts), QStringLiteral("UploadQueueCubit.release"));
}

QCoro::Task<> UploadQueueCubit::runTask(UploadTaskRow row, UploadCancellation cancellation)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 session = m_session;
    bool started = true;
    std::exception_ptr startError;
    if (countedWhenTaken(row)) {
        // Its run is stored already; its row says it runs as soon as the database gets
        // to it, in order with what the task writes next.
        fireAndForget(m_store.markStarted(row.id), QStringLiteral("UploadQueueCubit.start"));
    } else {
        try {
            // Stored before any byte leaves: a run cut after this is known to the next one.
            const bool claimed = co_await m_store.start(row.id, row.attempts);
            started = claimed;
        } catch (...) {
            startError = std::current_exception();
        }
        if (!alive)
            co_return;
    }
    if (startError || !started || session != m_session || cancellation.isCancelled()) {
        // Cancelled, removed or set aside by a sign-out before its turn came, or the
        // database failed: nothing of it was sent, and the row says what it was.
        --m_sending;
        m_running.remove(row.id);
        if (startError) {
            // Looked at again at the next trigger rather than in a loop.
            m_mayHoldMore = false;
            std::rethrow_exception(startError);
        }
        pump();
        co_return;
    }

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
    // The next task may go while this one's outcome is written.
    --m_sending;
    pump();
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
    m_running.remove(row.id);
    // Its file and name are free again for a task that waited for them.
    pump();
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
    // The service answers: the next outage starts its tries afresh.
    m_nextNetworkRetry = firstNetworkRetry;
    Q_EMIT completed(UploadCompletion { row.id, row.driveId, row.parentId, row.fileName, row.localPath, itemId });
}

QCoro::Task<> UploadQueueCubit::fail(UploadTaskRow row, std::exception_ptr error, UploadCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return;
    if (upload_errors::waitsForNetwork(error)) {
        QCoro::Task<> waiting = waitForNetwork(std::move(row));
        co_await std::move(waiting);
        co_return;
    }
    QString reason;
    if (const std::optional<QString> orphan = upload_errors::orphanedTaskReason(error))
        reason = upload_errors::orphanedTaskText(*orphan);
    else if (upload_errors::isNameConflict(error))
        reason = upload_errors::nameConflictText;
    else
        reason = upload_errors::describe(error);
    const LifetimeGuard::Watch open = watch();
    co_await m_store.setState(row.id, upload_state::failed, reason);
    if (!open || cancellation.isCancelled())
        co_return;
    // A name conflict is settled by the mirror's "rename"; an orphan by its folder coming
    // back. Only what the service refuses of the file itself is a refusal.
    const bool settledElsewhere = upload_errors::isNameConflict(error) || upload_errors::orphanedTaskReason(error);
    const std::optional<QString> refusal = settledElsewhere ? std::nullopt : upload_errors::refusalOf(error);
    Q_EMIT gaveUp(
        UploadCompletion { row.id, row.driveId, row.parentId, row.fileName, row.localPath, std::nullopt, refusal });
}

QCoro::Task<> UploadQueueCubit::waitForNetwork(UploadTaskRow row)
{
    // Not a failure of the task: nothing was refused, and the same send passes once the
    // network is back. It keeps its place (and its session) in the queue; the mirror,
    // told nothing, keeps counting it as under way.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const quint64 session = m_session;
    co_await m_store.setState(row.id, upload_state::queued, upload_errors::waitingForNetworkText);
    if (!alive || session != m_session || m_suspended)
        co_return;
    // The tasks behind it wait for the same network, and say so.
    co_await m_store.noteQueuedHeldBack(upload_errors::waitingForNetworkText);
    if (!alive || session != m_session || m_suspended)
        co_return;
    qCInfo(lcUpload) << "service injoignable, envoi en attente du reseau:" << row.fileName;
    m_waitingForNetwork = true;
    releaseTaken();
    if (!m_networkRetry.isActive()) {
        m_networkRetry.start(m_nextNetworkRetry);
        m_nextNetworkRetry = std::min(m_nextNetworkRetry * 2, lastNetworkRetry);
    }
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

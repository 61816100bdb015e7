/*
 * Runs a stored download queue one task at a time with QCoro coroutines. enqueue() and
 * resumeInterrupted() start drain(), whose loop hands each queued row through runTask() and
 * runAttempts() to attemptDownload(), which transfers the content, checks it and moves it into
 * place. Cancels travel through shared members: m_canceled is polled between steps, m_running
 * aborts the request under way, and m_generation discards a row read too early. The manager can be
 * destroyed during a co_await, so a coroutine that goes on using its members tests a LifetimeGuard
 * watch first. Nothing is locked: the members belong to one thread.
 */
#include "features/download/application/download_manager.h"

#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/app_database.h"
#include "data_engine/cached_file_store.h"
#include "features/download/application/backoff_delay.h"
#include "features/download/application/download_log.h"
#include "features/download/application/partial_file_sink.h"
#include "features/download/domain/cache_file_names.h"
#include "features/download/domain/download_errors.h"
#include "features/download/domain/entity_tag.h"
#include "platform_adapter/platform_paths.h"
#include "services/network/http_error.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace korvane {

namespace {

const QString kQueueContext = QStringLiteral("file des telechargements");

bool hasStatus(const std::exception_ptr& error, int status)
{
    // std::rethrow_exception() is undefined on a null pointer, and transfer() asks here even when
    // the request brought no error.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientError& failure) {
        return failure.kind == HttpErrorKind::BadResponse && failure.status == status;
    } catch (...) {
        return false;
    }
}

// The total the session row records: what the answer announces, else the request's.
qint64 announcedTotal(const DownloadStreamResponse& head, qint64 offset, qint64 requested)
{
    if (!head.contentLength || *head.contentLength <= 0)
        return requested;
    // A 206 announces only the part being sent: with 1000 bytes kept and 500 announced, the total
    // is 1500.
    if (head.statusCode == 206 && offset > 0)
        return offset + *head.contentLength;
    return *head.contentLength;
}

// The text is stored in the task row by recordFailedAttempt() and reaches listeners as the task's
// error. A status without a case of its own keeps its number: 503 gives "Erreur réseau (503)."
QString statusMessage(int status)
{
    switch (status) {
    case 403:
        return QStringLiteral("Accès refusé.");
    case 404:
        return QStringLiteral("Fichier introuvable.");
    case 410:
        return QStringLiteral("Le contenu de ce fichier est introuvable dans le stockage.");
    case 425:
        return QStringLiteral("Scan antivirus en cours, réessayez dans quelques instants.");
    case 451:
        return QStringLiteral("Téléchargement refusé par la politique (quarantaine ou DLP).");
    default:
        return QStringLiteral("Erreur réseau (%1).").arg(status);
    }
}

DownloadTask taskOfRow(const DownloadTaskRow& row)
{
    DownloadTask task;
    task.id = row.id;
    task.driveId = row.driveId;
    task.itemId = row.itemId;
    task.fileName = row.fileName;
    task.totalBytes = row.totalBytes;
    task.transferredBytes = row.transferredBytes;
    task.state = downloadStateFromDb(row.state);
    task.error = row.lastError;
    return task;
}

// Doubles the base wait with each attempt already made: 0 gives 400 ms, 1 gives 800, 2 gives 1600,
// 6 gives 25600. From 7 on (51200) the ceiling of 30000 ms applies.
std::chrono::milliseconds backoffBefore(qint64 attemptsSoFar)
{
    // The exponent is held to 0..20, so a negative or very large count can neither make the shift
    // undefined nor overflow the product below.
    const qint64 factor = qint64(1) << std::clamp<qint64>(attemptsSoFar, 0, 20);
    const std::chrono::milliseconds delay(DownloadManager::kBaseBackoff.count() * factor);
    return std::clamp(delay, std::chrono::milliseconds(0), DownloadManager::kMaxBackoff);
}

} // namespace

DownloadManager::CacheFolder DownloadManager::defaultCacheFolder(const PlatformPaths& paths)
{
    // The path is worked out once, here; the returned function holds the string and not the
    // PlatformPaths, which may go away afterwards.
    const QString folder = paths.applicationSupportDir() + QStringLiteral("/download_cache");
    return [folder] { return folder; };
}

// The database, bucket, clock and back-off are kept as references and must outlive the manager.
DownloadManager::DownloadManager(AppDatabase& database, HttpClient& client, TokenBucket& bucket, const Clock& clock,
    CacheFolder cacheFolder, BackoffDelay& backoff, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_tasks(database, clock)
    , m_cache(std::make_unique<CachedFileStore>(database, clock))
    , m_remote(client)
    , m_bucket(bucket)
    , m_clock(clock)
    , m_cacheFolder(std::move(cacheFolder))
    , m_backoff(backoff)
    , m_hasher(std::make_unique<FileHasher>())
    , m_drain(std::make_shared<DrainState>())
{
    // Queued signal connections copy their arguments by metatype, so both signal types are
    // registered before any signal can be emitted.
    qRegisterMetaType<DownloadProgress>();
    qRegisterMetaType<DownloadTask>();
}

// Defined here because the header only forward-declares CachedFileStore and FileHasher, and their
// unique_ptrs need the complete types to delete them.
DownloadManager::~DownloadManager()
{
    // Coroutines resumed by the abort below find the manager gone and stop.
    m_guard.revoke();
    if (m_running)
        m_running->cancel();
}

QCoro::Task<QString> DownloadManager::enqueue(DownloadRequest request)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::shared_ptr<DrainState> drainState = m_drain;
    const QString taskId = co_await m_tasks.enqueue(std::move(request));
    if (!alive)
        co_return taskId;
    // Lifted before the queue starts: runAttempts() would otherwise find the earlier cancel and
    // end the new request at once.
    m_canceled.remove(taskId);
    // If a drain is already running, the drain() below merely waits for it. The flag makes that
    // loop read once more when its last read missed this row.
    drainState->wakeRequested = true;
    emitFromDb(taskId);
    fireAndForget(drain(), kQueueContext);
    co_return taskId;
}

QCoro::Task<std::optional<QString>> DownloadManager::cachedPath(QString itemId, std::optional<QString> expectedHash)
{
    return m_cache->cachedPath(std::move(itemId), std::move(expectedHash));
}

bool DownloadManager::isCacheFresh(const std::optional<QString>& cachedHash, const std::optional<QString>& expectedHash)
{
    return CachedFileStore::isFresh(cachedHash, expectedHash);
}

QCoro::Task<> DownloadManager::drain()
{
    // Held by the coroutine itself, so the flag and the signal still exist if the manager is
    // destroyed during the loop, and waiting callers are released then too.
    const std::shared_ptr<DrainState> state = m_drain;
    if (state->running) {
        co_await qCoro(&state->notifier, &detail::DrainNotifier::finished);
        co_return;
    }
    state->running = true;
    std::exception_ptr error;
    try {
        co_await drainLoop();
    } catch (...) {
        // Kept until the flag is down and the waiters are released; thrown earlier, it would leave
        // running set and no later drain() would start the loop. Only the caller that ran the loop
        // receives the error.
        error = std::current_exception();
    }
    state->running = false;
    Q_EMIT state->notifier.finished();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<int> DownloadManager::resumeInterrupted()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    int requeued = 0;
    if (!m_resumedInterrupted) {
        // Set before the await, so a second call during the recovery cannot requeue a task that
        // has started meanwhile. Later calls return 0 but still start the queue.
        m_resumedInterrupted = true;
        requeued = co_await m_tasks.recoverOnStartup();
        if (!alive)
            co_return requeued;
        if (requeued > 0)
            qCInfo(lcDownload) << requeued << "telechargement(s) interrompu(s) remis en file";
    }
    fireAndForget(drain(), kQueueContext);
    co_return requeued;
}

QCoro::Task<> DownloadManager::drainLoop()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::shared_ptr<DrainState> state = m_drain;
    for (;;) {
        // Cleared before the read, not after it: an enqueue() during the await sets it again, and
        // an empty result then leads to another read instead of the end of the loop.
        state->wakeRequested = false;
        const quint64 generation = m_generation;
        std::optional<DownloadTaskRow> next = co_await m_tasks.nextQueued();
        if (!alive)
            co_return;
        // cancelAll() ran during the read, so this row may be canceled by now. It is dropped and
        // the queue read afresh.
        if (generation != m_generation)
            continue;
        if (!next) {
            if (state->wakeRequested)
                continue;
            co_return;
        }
        // runTask() sets m_live with no suspension since the generation check, so a cancelAll()
        // from here on finds the task there.
        co_await runTask(std::move(*next));
        if (!alive)
            co_return;
    }
}

QCoro::Task<> DownloadManager::runTask(DownloadTaskRow task)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // While m_live is set, cancel() leaves the recording to runAttempts(). It spans the back-off
    // waits too, whereas m_running is set only around a request.
    m_live = taskOfRow(task);
    co_await runAttempts(std::move(task));
    if (alive)
        m_live.reset();
}

QCoro::Task<> DownloadManager::runAttempts(DownloadTaskRow task)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const bool canceledBeforeStart = co_await endIfCanceled(task.id);
    if (!alive || canceledBeforeStart)
        co_return;
    co_await setState(task.id, DownloadState::Running);
    if (!alive)
        co_return;
    // Counting goes on from the stored number. A row at 0 gets four attempts, with waits of 400,
    // 800 and 1600 ms between them; a row at 3 gets a single one, as 3 + 1 is not below
    // kMaxAttempts.
    qint64 attempts = task.attempts;
    for (;;) {
        // Carried out of the handler because C++ allows no co_await inside a catch block, and the
        // steps below need several.
        std::exception_ptr error;
        try {
            co_await attemptDownload(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (!alive || !error)
            co_return;
        // Asked before the error is judged: an aborted transfer also arrives as an error, and must
        // be recorded as canceled rather than failed.
        const bool canceled = co_await endIfCanceled(task.id);
        if (!alive || canceled)
            co_return;
        const bool retry = isRetryable(error) && attempts + 1 < kMaxAttempts;
        const QString message = humanizeDownloadError(error);
        qCInfo(lcDownload) << "tentative de telechargement en echec" << task.id << "essai" << attempts + 1 << message;
        const int attempt = attempts + 1;
        // The row stays Running during the back-off, so if the process ends in that wait,
        // resumeInterrupted() can put the task back in the queue.
        const DownloadState next = retry ? DownloadState::Running : DownloadState::Failed;
        co_await m_tasks.recordFailedAttempt(task.id, attempt, message, next);
        if (!alive)
            co_return;
        emitFromDb(task.id);
        if (!retry)
            co_return;
        const auto pause = backoffBefore(attempts);
        co_await m_backoff.wait(pause);
        if (!alive)
            co_return;
        // cancel() does not cut the wait short, it only notes the id; this is where such a cancel
        // takes effect, before another request goes out.
        const bool canceledDuringBackoff = co_await endIfCanceled(task.id);
        if (!alive || canceledDuringBackoff)
            co_return;
        ++attempts;
    }
}

QCoro::Task<bool> DownloadManager::endIfCanceled(QString taskId)
{
    // The id stays in the set after the cancel is recorded; enqueue() is what takes it out.
    if (!m_canceled.contains(taskId))
        co_return false;
    co_await setState(taskId, DownloadState::Canceled);
    co_return true;
}

QCoro::Task<> DownloadManager::cancel(QString taskId)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    m_canceled.insert(taskId);
    // The running task records its cancel itself, once its transfer or back-off ends.
    if (m_live && m_live->id == taskId) {
        if (m_running)
            m_running->cancel();
        co_return;
    }
    const std::optional<DownloadTaskRow> row = co_await m_tasks.taskById(taskId);
    // The queue may have started this very task while the row was being read. Its own run then
    // finds the id in m_canceled and records the cancel.
    if (!alive || !row || (m_live && m_live->id == taskId))
        co_return;
    const DownloadState state = downloadStateFromDb(row->state);
    // "running" without a live run: a task an earlier process left unfinished.
    if (state == DownloadState::Queued || state == DownloadState::Running)
        co_await setState(taskId, DownloadState::Canceled);
}

QCoro::Task<> DownloadManager::cancelAll()
{
    // Moved on before the await below, so that a queue read pending in drainLoop() comes back with
    // an outdated number.
    ++m_generation;
    if (m_live) {
        // Only the live task needs the set, since its run polls it; cancelPending() changes the
        // rows in the store.
        m_canceled.insert(m_live->id);
        if (m_running)
            m_running->cancel();
    }
    const LifetimeGuard::Watch alive = m_guard.watch();
    const int canceled = co_await m_tasks.cancelPending();
    if (alive && canceled > 0)
        qCInfo(lcDownload) << canceled << "telechargement(s) de la session fermee annule(s)";
}

// One attempt from start to finish; whatever it throws is counted by runAttempts(). Work goes on
// in the partial file, so an older cached copy stays in place until the new content has passed its
// checks.
QCoro::Task<> DownloadManager::attemptDownload(DownloadTaskRow task)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const CachePaths paths = CacheFileNames::pathsFor(prepareCacheFolder(), task.itemId, task.fileName);
    const ResumePoint resume = co_await resumePointFor(task.itemId, paths.partialPath);
    if (!alive)
        co_return;
    const ExpectedContent expected = co_await expectedContent(task.itemId, task.totalBytes);
    if (!alive)
        co_return;
    const TransferResult transferred = co_await transfer(task, paths, resume, expected);
    if (!alive)
        co_return;

    const qint64 received = QFileInfo(paths.partialPath).size();
    // The partial file is dropped on a mismatch, so that the retry begins at byte 0 instead of
    // adding to a file of the wrong length. Without an announced size this check is skipped.
    if (transferred.expectedSize && received != *transferred.expectedSize) {
        co_await forgetPartial(task.itemId, paths.partialPath);
        throw DownloadFileError("le fichier recu n'a pas la taille annoncee");
    }
    const std::optional<QString> checkedHash
        = co_await verifyContentHash(task.itemId, paths.partialPath, transferred.fileSha256);
    if (!alive)
        co_return;

    // QFile::rename() does not overwrite an existing file, so the old copy has to go first.
    if (QFileInfo::exists(paths.finalPath) && !QFile::remove(paths.finalPath))
        throw DownloadFileError("l'ancienne copie du cache ne peut pas etre remplacee");
    if (!QFile::rename(paths.partialPath, paths.finalPath))
        throw DownloadFileError("le fichier telecharge ne peut pas etre mis en place");
    DownloadCompletion completion;
    completion.taskId = task.id;
    completion.itemId = task.itemId;
    completion.cachedPath = paths.finalPath;
    completion.size = QFileInfo(paths.finalPath).size();
    completion.etag = transferred.etag;
    completion.contentHash = checkedHash;
    // Recorded after the rename, so that the path stored with the completion already holds the
    // file.
    co_await m_tasks.complete(std::move(completion));
    if (!alive)
        co_return;
    emitFromDb(task.id);
}

QCoro::Task<DownloadManager::ResumePoint> DownloadManager::resumePointFor(QString itemId, QString partialPath)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::optional<DownloadSessionRow> session = co_await m_tasks.sessionFor(itemId);
    if (!alive)
        co_return ResumePoint {};
    // The offset is taken from the file's own size, not from the session's bytesDone, which is
    // written separately and can lag behind.
    const QFileInfo partial(partialPath);
    // Without a strong entity tag nothing vouches that the bytes kept and the bytes to
    // come belong to one version, so the transfer starts over.
    if (session && session->tmpPath == partialPath && partial.isFile() && partial.size() > 0
        && isStrongEntityTag(session->etag))
        co_return ResumePoint { partial.size(), session->etag };
    // Half a pair, such as a session without its file or a file without its session, cannot be
    // resumed; both are cleared so that the new transfer starts from nothing.
    if (session || partial.exists())
        co_await forgetPartial(itemId, partialPath);
    co_return ResumePoint {};
}

QCoro::Task<DownloadManager::ExpectedContent> DownloadManager::expectedContent(QString itemId, qint64 requestedSize)
{
    // Nothing of the manager is used after this await, so no watch is needed; the caller tests its
    // own.
    const std::optional<DriveItemRow> item = co_await m_database.findItem(itemId);
    if (!item || !item->contentHash || item->contentHash->isEmpty())
        co_return std::nullopt;
    // The item's size wins over the request's. With neither above zero there is no length to tell
    // a whole body by, and the hash alone is not enough.
    const qint64 size = item->sizeBytes > 0 ? item->sizeBytes : requestedSize;
    if (size <= 0)
        co_return std::nullopt;
    co_return PartialFileSink::ExpectedContent { *item->contentHash, size };
}

QCoro::Task<DownloadManager::TransferResult> DownloadManager::transfer(
    DownloadTaskRow task, CachePaths paths, ResumePoint resume, ExpectedContent expected)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    for (;;) {
        // Asked to stop between the start of the task and its request.
        if (m_canceled.contains(task.id))
            throw DownloadStateError(QStringLiteral("Telechargement annule."));
        // At most two passes are made: only a resuming one can restart, and the restart sets the
        // offset to 0. Each pass has its own sink and token.
        const bool resuming = resume.offset > 0;
        m_storedBytes.reset();
        const QString taskId = task.id;
        const QString itemId = task.itemId;
        PartialFileSink sink(
            paths.partialPath, resume.offset, resume.tag, m_bucket, [this, alive, taskId, itemId](qint64 length) {
                if (alive)
                    storeProgress(taskId, itemId, length, false);
            });
        const CancelToken cancel;
        // Only a file with a content hash to match is hashed as it arrives.
        sink.setHashing(expected.has_value());
        // A body that ends at its close, whole, ends the transfer here.
        if (expected)
            sink.recognizeWholeBody(*expected, [token = cancel]() mutable { token.cancel(); });
        PartialFileSink* taking = &sink;
        DownloadManager* self = this;
        const QString partialPath = paths.partialPath;
        const qint64 requestedTotal = task.totalBytes;
        // Kept apart from the returned head: when the sink ends a whole body by canceling the
        // token, the request can end in an error and return none.
        std::optional<DownloadStreamResponse> acceptedHead;
        std::optional<DownloadStreamResponse>* keepHead = &acceptedHead;
        // The handler points to the sink and to acceptedHead in this coroutine's frame, which
        // remain while the request is awaited. The manager is touched only after the watch is
        // tested.
        DownloadRemoteDatasource::HeadHandler onHead
            = [self, alive, taking, keepHead, itemId, partialPath, requestedTotal](const DownloadStreamResponse& head) {
                  if (!alive || !taking->acceptHead(head))
                      return false;
                  *keepHead = head;
                  // Stored before the body flows: a crash mid-transfer leaves the partial
                  // file with the version it belongs to.
                  DownloadSessionsLocalCompanion session
                      = DownloadSessionsLocalCompanion::insert({ .itemId = itemId, .tmpPath = partialPath });
                  session.etag = head.etag;
                  session.bytesDone = taking->length();
                  const qint64 total = announcedTotal(head, taking->length(), requestedTotal);
                  session.totalBytes = total;
                  if (self->m_live)
                      self->m_live->totalBytes = total;
                  // The handler has to answer with a bool at once and cannot await the write.
                  fireAndForget(self->m_tasks.upsertSession(std::move(session)), QStringLiteral("session de reprise"));
                  return true;
              };
        // No suspension lies between the m_canceled test and this line, so a cancel is either seen
        // there or finds the token here.
        m_running = cancel;
        std::exception_ptr error;
        std::optional<DownloadStreamResponse> head;
        try {
            DownloadStreamResponse answered = co_await m_remote.openContentStream(
                cancel, task.driveId, task.itemId, resume.offset, resume.tag, std::move(onHead), &sink);
            head = std::move(answered);
        } catch (...) {
            error = std::current_exception();
        }
        // The hash may still be behind the network: the interface carries on meanwhile.
        if (alive && sink.handOverGathered()) {
            co_await qCoro(&sink, &PartialFileSink::drained);
            if (!alive)
                co_return TransferResult {};
        }
        sink.finish();
        if (!alive)
            co_return TransferResult {};
        // The cancel came from the sink itself, after the last byte. This is a success, and the
        // accepted head stands in for the one the request did not return. A write error still
        // counts.
        if (error && sink.wholeBodyRecognized() && !sink.fileError()) {
            error = nullptr;
            head = acceptedHead;
        }
        m_running.reset();
        // Stored after a failed request too, as the bytes kept in the partial file are what the
        // next attempt may resume from.
        if (sink.accepted())
            storeProgress(task.id, task.itemId, sink.length(), true);

        // A partial file the service will not continue (another version, another range,
        // or an offset past its end) is dropped and the content fetched from byte 0.
        if (resuming && (sink.placement().kind == BodyPlacement::Kind::Restart || hasStatus(error, 416))) {
            qCInfo(lcDownload) << "reprise impossible, telechargement repris depuis le debut" << task.id;
            co_await forgetPartial(task.itemId, paths.partialPath);
            if (!alive)
                co_return TransferResult {};
            resume = ResumePoint {};
            continue;
        }
        // A failed write is reported ahead of the request's error, which may only be its
        // consequence.
        if (sink.fileError())
            throw DownloadFileError("ecriture impossible du fichier partiel: " + sink.fileError()->toStdString());
        if (sink.placement().kind == BodyPlacement::Kind::Refuse)
            throw DownloadProtocolError("reponse partielle a une demande du fichier entier");
        if (error)
            std::rethrow_exception(error);
        co_return TransferResult { head->etag, sink.placement().expectedSize, sink.fileSha256() };
    }
}

QCoro::Task<std::optional<QString>> DownloadManager::verifyContentHash(
    QString itemId, QString partialPath, std::optional<QString> fileSha256)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Read anew after the transfer, so the file is checked against the hash the tree holds now,
    // not the one expectedContent() saw before.
    const std::optional<DriveItemRow> item = co_await m_database.findItem(itemId);
    if (!alive || !item || !item->contentHash || item->contentHash->isEmpty())
        co_return std::nullopt;
    const QString expected = *item->contentHash;
    if (!fileSha256) {
        const FileDigest digest = co_await m_hasher->sha256(partialPath);
        if (!alive)
            co_return std::nullopt;
        if (!digest.sha256)
            throw DownloadFileError("Lecture impossible du fichier telecharge: " + digest.error.toStdString());
        fileSha256 = digest.sha256;
    }
    const QString computed = *fileSha256;
    if (!FileHasher::sameSha256(computed, expected)) {
        // Content with the wrong hash must not serve as the start of a later resume.
        co_await forgetPartial(itemId, partialPath);
        throw DownloadStateError(
            QStringLiteral("Integrite SHA-256 invalide (attendu=%1, obtenu=%2)").arg(expected, computed));
    }
    co_return expected;
}

QCoro::Task<> DownloadManager::forgetPartial(QString itemId, QString partialPath)
{
    // The file goes before its session: if the process stops in between, resumePointFor() finds a
    // session without a file and clears it. A file already missing does no harm.
    QFile::remove(partialPath);
    co_await m_tasks.clearSession(std::move(itemId));
}

QCoro::Task<> DownloadManager::setState(QString taskId, DownloadState state)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    co_await m_tasks.setState(taskId, state);
    if (alive)
        emitFromDb(taskId);
}

void DownloadManager::storeProgress(const QString& taskId, const QString& itemId, qint64 bytes, bool force)
{
    // Far enough means the first store of this transfer, a length that went back, or 8 MiB more.
    // After a store at 10 MiB, 17 MiB is not stored but 18 MiB is, provided 250 ms have passed as
    // well.
    const bool farEnough = !m_storedBytes || bytes < *m_storedBytes || bytes - *m_storedBytes >= kProgressStoreBytes;
    const bool longEnough = !m_sinceStored.isValid() || m_sinceStored.elapsed() >= kProgressInterval.count();
    if (force || (farEnough && longEnough)) {
        m_storedBytes = bytes;
        m_sinceStored.start();
        fireAndForget(m_tasks.persistProgress(taskId, itemId, bytes), QStringLiteral("progression du telechargement"));
    }
    // The signals have a timer of their own, apart from the stores: a slow transfer still reports
    // every 250 ms or so while data arrives, though it writes nothing yet. A forced call passes
    // both limits.
    if (!force && m_sinceProgressStored.isValid() && m_sinceProgressStored.elapsed() < kProgressInterval.count())
        return;
    m_sinceProgressStored.start();
    Q_EMIT progress(DownloadProgress { itemId, DownloadState::Running, std::nullopt });
    if (m_live && m_live->id == taskId) {
        m_live->transferredBytes = bytes;
        m_live->state = DownloadState::Running;
        m_live->error.reset();
        Q_EMIT taskChanged(*m_live);
    }
}

void DownloadManager::emitFromDb(const QString& taskId)
{
    // The row is read later, in a task nobody awaits, so listeners get the state stored at that
    // moment, which may be newer than the one that led to this call.
    fireAndForget(emitStoredProgress(taskId), QStringLiteral("etat du telechargement"));
}

QCoro::Task<> DownloadManager::emitStoredProgress(QString taskId)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::optional<DownloadTaskRow> row = co_await m_tasks.taskById(taskId);
    if (!alive || !row)
        co_return;
    Q_EMIT progress(DownloadProgress { row->itemId, downloadStateFromDb(row->state), row->lastError });
    // A slot connected to progress() may have destroyed the manager, so the watch is tested again
    // before m_live is used.
    if (!alive)
        co_return;
    DownloadTask task = taskOfRow(*row);
    if (m_live && m_live->id == task.id && task.state != DownloadState::Done) {
        // Until the task is done its row holds the request's size and progress stored
        // at intervals; what the transfer itself knows is fresher.
        task.totalBytes = std::max(task.totalBytes, m_live->totalBytes);
        // With 8 MiB in the row and 12 MiB received, listeners see 12, so the display does not
        // jump back. In other states the row's number stands.
        if (task.state == DownloadState::Running)
            task.transferredBytes = std::max(task.transferredBytes, m_live->transferredBytes);
        m_live = task;
    }
    Q_EMIT taskChanged(task);
}

QString DownloadManager::prepareCacheFolder() const
{
    const QString folder = m_cacheFolder();
    if (!QDir().mkpath(folder))
        throw DownloadFileError("le dossier du cache ne peut pas etre cree");
    return folder;
}

// Expects a non-null error. Broken connections, file errors and protocol errors are worth another
// attempt; what no clause names is final.
bool DownloadManager::isRetryable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientError& failure) {
        switch (failure.kind) {
        case HttpErrorKind::ConnectionTimeout:
        case HttpErrorKind::SendTimeout:
        case HttpErrorKind::ReceiveTimeout:
        case HttpErrorKind::ConnectionError:
            return true;
        case HttpErrorKind::BadResponse:
            // 503 is tried again; 404, 425 and 451 are not, as they fall below 500.
            return failure.status >= 500;
        case HttpErrorKind::Unknown:
            // A connection reset or a broken answer in the middle of the body.
            return failure.cause
                && (failure.cause->typeName == transport_types::socket
                    || failure.cause->typeName == transport_types::httpProtocol);
        default:
            return false;
        }
    } catch (const DownloadFileError&) {
        return true;
    } catch (const DownloadProtocolError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Expects a non-null error, and gives the text stored with the failed attempt. File and protocol
// errors fall to the general sentence, while their own wording stays out of the message.
QString DownloadManager::humanizeDownloadError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadStateError& failure) {
        return failure.message();
    } catch (const HttpClientError& failure) {
        // A transfer cut for crawling has no status: its own message says why.
        if (failure.belowMinimumRate)
            return failure.message;
        // Content is asked for as a stream, so error answers are never read as JSON:
        // the status tells.
        return statusMessage(failure.status);
    } catch (...) {
        return QStringLiteral("Echec du telechargement.");
    }
}

} // namespace korvane

#include "moc_download_manager.cpp"

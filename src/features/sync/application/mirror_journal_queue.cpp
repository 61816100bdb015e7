/*
 * Keeps journal writes in memory and passes them to the store from one coroutine at a time. Each
 * public write method builds a step for enqueue(), which starts drain() unless one is running or a
 * hold keeps the steps back. drain() takes a run of upserts or one other step from the front,
 * awaits the store and tests again. Failed upserts are set aside until retryFailedUpserts() is
 * called; other failed steps are logged and dropped.
 */
#include "features/sync/application/mirror_journal_queue.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/domain/sync_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

MirrorJournalQueue::MirrorJournalQueue(LocalMirrorJournalStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

MirrorJournalQueue::~MirrorJournalQueue() = default;

void MirrorJournalQueue::upsert(const QString& driveId, const QString& path, const QString& itemId,
    std::optional<QString> contentHash, bool folder, std::optional<std::pair<qint64, qint64>> written)
{
    std::optional<std::pair<qint64, qint64>> seen;
    // A fingerprint passed by the caller wins over one read here, since the file may have been
    // edited after the version was written.
    if (contentHash && !folder)
        seen = written ? written : EchoSet::fingerprintOf(path);
    enqueue({ Kind::upsert, driveId, path, {}, itemId, std::move(contentHash), folder, seen });
}

void MirrorJournalQueue::forget(const QString& driveId, const QString& path)
{
    enqueue({ Kind::forget, driveId, path, {}, {}, std::nullopt, false });
}

void MirrorJournalQueue::rekey(const QString& driveId, const QString& oldPath, const QString& newPath)
{
    enqueue({ Kind::rekey, driveId, oldPath, newPath, {}, std::nullopt, false });
}

void MirrorJournalQueue::removePath(const QString& driveId, const QString& path)
{
    enqueue({ Kind::removePath, driveId, path, {}, {}, std::nullopt, false });
}

void MirrorJournalQueue::hold()
{
    ++m_holds;
}

void MirrorJournalQueue::release()
{
    // An unmatched release() must not take the count below zero: readyToRun() would read -1 as
    // held.
    if (m_holds > 0)
        --m_holds;
    startDrain();
}

void MirrorJournalQueue::flush()
{
    // With 3 steps waiting under a hold, those 3 may run; one queued later waits, unless it joins
    // their batch.
    m_flushCount = m_steps.size();
    startDrain();
}

void MirrorJournalQueue::retryFailedUpserts(const StillMapped& stillMapped)
{
    // Emptied before the loop, because enqueue() can start a drain that adds new failures to the
    // member.
    std::vector<Step> failed = std::exchange(m_failedUpserts, {});
    for (Step& step : failed) {
        // The step keeps its first fingerprint, if it has one, so an edit made since the failure
        // still shows.
        if (stillMapped(step.driveId, step.path, step.itemId))
            enqueue(std::move(step));
    }
}

bool MirrorJournalQueue::readyToRun() const
{
    // Under a hold a long queue runs only until it is below maxBatch: of 620 upserts, 500 go in
    // one batch and 120 wait.
    return !m_steps.empty() && (m_holds == 0 || m_flushCount > 0 || m_steps.size() >= maxBatch);
}

void MirrorJournalQueue::noteTaken(std::size_t count)
{
    // takeUpserts() ignores the flush count and may take more steps than it covers; the unsigned
    // subtraction would then wrap.
    m_flushCount = m_flushCount > count ? m_flushCount - count : 0;
}

void MirrorJournalQueue::enqueue(Step step)
{
    m_steps.push_back(std::move(step));
    startDrain();
}

void MirrorJournalQueue::startDrain()
{
    // A second drain would break the order of writes. Steps added during a run are found by the
    // running loop's next test.
    if (m_running || !readyToRun())
        return;
    m_running = true;
    fireAndForget(drain(m_guard.watch(), this), QStringLiteral("journal du miroir"));
}

// Static, with the watch beside the pointer: the queue can be destroyed during an await, so
// `alive` is tested after it before the pointer is used again.
QCoro::Task<> MirrorJournalQueue::drain(LifetimeGuard::Watch alive, MirrorJournalQueue* queue)
{
    while (alive && queue->readyToRun()) {
        LocalMirrorJournalStore& store = queue->m_store;
        std::vector<Step> failed;
        if (queue->m_steps.front().kind == Kind::upsert) {
            std::vector<Step> upserts = queue->takeUpserts();
            queue->noteTaken(upserts.size());
            failed = co_await runUpserts(store, std::move(upserts));
        } else {
            Step step = std::move(queue->m_steps.front());
            queue->m_steps.pop_front();
            queue->noteTaken(1);
            failed = co_await run(store, std::move(step));
        }
        if (!alive)
            co_return;
        for (Step& step : failed)
            queue->m_failedUpserts.push_back(std::move(step));
    }
    if (!alive)
        co_return;
    // Cleared before the signal, so that isIdle() is already true for a slot and a write queued
    // there can start a new drain.
    queue->m_running = false;
    if (queue->m_steps.empty())
        Q_EMIT queue->drained();
}

std::vector<MirrorJournalQueue::Step> MirrorJournalQueue::takeUpserts()
{
    // Stops at the first step of another kind: from upsert, upsert, rekey, upsert it takes two,
    // and the last stays behind the rekey.
    std::vector<Step> upserts;
    while (!m_steps.empty() && m_steps.front().kind == Kind::upsert && upserts.size() < maxBatch) {
        upserts.push_back(std::move(m_steps.front()));
        m_steps.pop_front();
    }
    return upserts;
}

namespace {

// What the disk holds at the step's path now; nothing when the path is gone.
std::optional<LocalMirrorRecord> journalRecordOf(const QString& driveId, const QString& path, const QString& itemId,
    const std::optional<QString>& contentHash, bool folderItem, const std::optional<std::pair<qint64, qint64>>& seen)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const bool folder = folderItem || info.isDir();
    // A file fingerprinted at 100 bytes and grown to 120 before the write is recorded with 100,
    // next to the hash of those bytes.
    const bool asSeen = seen && !folder;
    return LocalMirrorRecord {
        .driveId = driveId,
        .localPath = path,
        .itemId = itemId,
        .itemType = folder ? QStringLiteral("folder") : QStringLiteral("file"),
        .localSize = folder ? 0 : (asSeen ? seen->first : info.size()),
        .localMtimeMs = asSeen ? seen->second : info.lastModified().toMSecsSinceEpoch(),
        .serverContentHash = contentHash.value_or(QString()),
    };
}

} // namespace

QCoro::Task<std::vector<MirrorJournalQueue::Step>> MirrorJournalQueue::runUpserts(
    LocalMirrorJournalStore& store, std::vector<Step> steps)
{
    // A lone upsert skips the batch, whose fallback would try a failing write twice.
    if (steps.size() == 1) {
        Step only = std::move(steps.front());
        std::vector<Step> failed = co_await run(store, std::move(only));
        co_return failed;
    }
    std::vector<LocalMirrorRecord> records;
    records.reserve(steps.size());
    for (const Step& step : steps) {
        // The steps are copied from, not moved, as the fallback below needs them whole.
        std::optional<LocalMirrorRecord> record
            = journalRecordOf(step.driveId, step.path, step.itemId, step.contentHash, step.folder, step.seen);
        if (record)
            records.push_back(std::move(*record));
    }
    // A path that is gone is no failure, so nothing is handed back for a retry.
    if (records.empty())
        co_return std::vector<Step> {};
    // co_await is not allowed inside a catch block, so the flag carries the failure out to the
    // single writes.
    bool failed = false;
    try {
        co_await store.recordAll(std::move(records));
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "ecriture groupee du journal du miroir en echec, ecriture une a une:" << error.what();
        failed = true;
    }
    if (!failed)
        co_return std::vector<Step> {};
    // The batch was rolled back whole: each write is tried alone, so one bad entry
    // costs only itself.
    std::vector<Step> failedAlone;
    // run() reads the disk again, so a path that vanished since the batch was built is skipped.
    for (Step& step : steps) {
        std::vector<Step> failedNow = co_await run(store, std::move(step));
        for (Step& again : failedNow)
            failedAlone.push_back(std::move(again));
    }
    co_return failedAlone;
}

QCoro::Task<std::vector<MirrorJournalQueue::Step>> MirrorJournalQueue::run(LocalMirrorJournalStore& store, Step step)
{
    try {
        switch (step.kind) {
        case Kind::upsert: {
            const std::optional<LocalMirrorRecord> record
                = journalRecordOf(step.driveId, step.path, step.itemId, step.contentHash, step.folder, step.seen);
            if (!record)
                co_return std::vector<Step> {};
            co_await store.record(record->driveId, record->localPath, record->itemId, record->itemType,
                record->localSize, record->localMtimeMs, record->serverContentHash);
            break;
        }
        case Kind::forget: {
            const int removed = co_await store.removeSubtree(step.driveId, step.path);
            Q_UNUSED(removed);
            break;
        }
        case Kind::rekey:
            co_await store.rekeySubtree(step.driveId, step.path, step.newPath);
            break;
        case Kind::removePath:
            co_await store.removePath(step.driveId, step.path);
            break;
        }
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "ecriture du journal du miroir en echec:" << error.what();
        // Only upserts are handed back for a retry. The step was not moved from, so it goes back
        // with its hash and fingerprint.
        if (step.kind == Kind::upsert)
            co_return std::vector<Step> { std::move(step) };
    }
    co_return std::vector<Step> {};
}

} // namespace korvane

#include "moc_mirror_journal_queue.cpp"

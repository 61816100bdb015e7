/*
 * Finds the opened files whose copy on disk has changed and queues each change for the service.
 * trackOpened takes a snapshot of a file; a capture walks the snapshots in order, compares each
 * with the disk, hashes what changed, then queues an update or a conflict and renews the snapshot.
 * m_opened and m_order describe the same items and must change together. Captures suspend at
 * several points, so they check their watch after each wait before touching the tracked files,
 * which followAccount may have swapped.
 */
#include "features/opener/application/cache_write_back_tracker.h"

#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/sync_journal_store.h"
#include "features/opener/application/opener_log.h"
#include "shared_models/drive_item.h"

#include <QFileInfo>
#include <utility>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <exception>
#include <optional>
#include <stdexcept>

namespace korvane {

namespace {

const QString kUpdateUpdate = QStringLiteral("update_update");

std::optional<QString> lowerHash(const std::optional<QString>& hash)
{
    // An empty hash counts as none: kept as a value, it would enter the base hashes as if it were
    // a version. Lower case lets two spellings of one digest match.
    if (!hash || hash->isEmpty())
        return std::nullopt;
    return hash->toLower();
}

} // namespace

CacheWriteBackTracker::CacheWriteBackTracker(
    LocalDriveRepository& repository, SyncJournalStore& journal, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_journal(journal)
    , m_clock(clock)
    , m_hasher(std::make_unique<FileHasher>())
{
}

// Defined here because the header only declares FileHasher, and the unique_ptr needs the complete
// type to delete it.
CacheWriteBackTracker::~CacheWriteBackTracker() = default;

void CacheWriteBackTracker::trackOpened(
    const QString& itemId, const QString& path, const std::optional<QString>& contentHash)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    OpenedSnapshot snapshot { path, info.lastModified().toUTC(), info.size(), {} };
    // Without a hash the base set stays empty, and captureOne then has no version to call the edit
    // stale against.
    if (const std::optional<QString> hash = lowerHash(contentHash))
        snapshot.baseHashes.insert(*hash);
    // Opening an item again replaces its snapshot whole, base hashes included, but the item keeps
    // its first place in the order.
    if (!m_opened.contains(itemId))
        m_order.append(itemId);
    m_opened.insert(itemId, snapshot);
    if (!m_followsLifecycle) {
        // Set before the signal, so a slot that asks followsLifecycle already sees true. Nothing
        // resets it, so the signal is emitted once.
        m_followsLifecycle = true;
        Q_EMIT lifecycleFollowed();
    }
}

std::optional<CacheWriteBackTracker::OpenedSnapshot> CacheWriteBackTracker::snapshot(const QString& itemId) const
{
    const auto found = m_opened.constFind(itemId);
    if (found == m_opened.constEnd())
        return std::nullopt;
    return *found;
}

void CacheWriteBackTracker::onApplicationActivated()
{
    if (m_followsLifecycle)
        fireAndForget(captureEdits(), QStringLiteral("write-back cache au retour au premier plan"));
}

void CacheWriteBackTracker::followAccount(const QString& accountId)
{
    if (accountId == m_account)
        return;
    const QString previous = std::exchange(m_account, accountId);
    if (previous.isEmpty())
        return;
    // Going from account A to B, A's files and their order move out together, leaving both members
    // empty; B's are then taken back, or stay empty if none were set aside.
    if (!m_opened.isEmpty())
        m_otherAccounts.insert(previous, TrackedFiles { std::exchange(m_opened, {}), std::exchange(m_order, {}) });
    TrackedFiles own = m_otherAccounts.take(accountId);
    m_opened = std::move(own.opened);
    m_order = std::move(own.order);
    // Watches taken earlier turn false, so a capture that is waiting stops at its next check.
    m_guard.revoke();
}

QCoro::Task<int> CacheWriteBackTracker::captureEdits()
{
    return m_capture.run([this] { return runCapture(); });
}

QCoro::Task<int> CacheWriteBackTracker::runCapture()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // A copy, because captureOne may forget items and trackOpened may add some while this loop is
    // suspended. For the same reason each item is looked up afresh and its snapshot copied before
    // the wait.
    const QStringList order = m_order;
    int count = 0;
    for (const QString& itemId : order) {
        const auto found = m_opened.constFind(itemId);
        if (found == m_opened.constEnd())
            continue;
        const OpenedSnapshot snapshot = *found;
        CaptureResult result = CaptureResult::Unchanged;
        // One file's failure must not stop the others. Its result stays Unchanged and its snapshot
        // is not renewed, so the next capture tries it again.
        try {
            result = co_await captureOne(itemId, snapshot);
        } catch (const std::exception& error) {
            qCWarning(lcWriteBack).noquote() << "write-back cache: capture ignoree pour" << itemId << error.what();
        } catch (...) {
            qCWarning(lcWriteBack).noquote() << "write-back cache: capture ignoree pour" << itemId;
        }
        if (!alive)
            co_return count;
        if (result == CaptureResult::Queued)
            ++count;
    }
    co_return count;
}

QCoro::Task<CacheWriteBackTracker::CaptureResult> CacheWriteBackTracker::captureOne(
    QString itemId, OpenedSnapshot snapshot)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QFileInfo info(snapshot.path);
    if (!info.isFile()) {
        forget(itemId);
        co_return CaptureResult::Forgotten;
    }
    // Read before the hashing: a save made while the file is being hashed then differs from the
    // recorded time or size, and the next capture finds it.
    const QDateTime modified = info.lastModified().toUTC();
    const qint64 size = info.size();
    // A later time or another size counts as an edit: 10 bytes becoming 12 is enough even with the
    // same time, while an older time with the same size is not.
    if (!(snapshot.modified < modified) && snapshot.size == size)
        co_return CaptureResult::Unchanged;

    const std::optional<DriveItem> cached = co_await m_repository.cachedItem(itemId);
    if (!alive)
        co_return CaptureResult::Unchanged;
    if (!cached) {
        forget(itemId);
        co_return CaptureResult::Forgotten;
    }
    const FileDigest digest = co_await m_hasher->sha256(snapshot.path);
    if (!alive)
        co_return CaptureResult::Unchanged;
    // Caught and logged by runCapture, which leaves the file tracked.
    if (!digest.sha256)
        throw std::runtime_error(digest.error.toStdString());

    QJsonObject payload { { QStringLiteral("localPath"), snapshot.path } };
    const std::optional<QString> current = lowerHash(cached->contentHash);
    if (current)
        payload.insert(QStringLiteral("baseContentHash"), *current);
    // The copy was opened from one version; the cache now knows another that no edit
    // of this copy produced: the service moved on, and this edit must not overwrite it.
    const bool stale = current && !snapshot.baseHashes.isEmpty() && !snapshot.baseHashes.contains(*current);
    // Example: a copy opened at "aa" whose edit "bb" was queued has the base hashes aa and bb. A
    // cached hash of either gives a plain update, "cc" gives a conflict. If the cache has no hash,
    // or the base set is empty, it is an update.
    if (stale)
        co_await queueConflictingEdit(*cached, payload);
    else
        co_await m_repository.markDirty(*cached, kUpdateContent, payload);
    // The edit is already queued, but m_opened may now hold another account's files, so the
    // snapshot is left alone.
    if (!alive)
        co_return CaptureResult::Queued;

    OpenedSnapshot next { snapshot.path, modified, size, snapshot.baseHashes };
    // The cached item may take the hash of this edit later; knowing it keeps the next edit from
    // being taken for a conflict.
    next.baseHashes.insert(digest.sha256->toLower());
    // An item forgotten during the waits is not put back, as it would have no place in m_order.
    if (m_opened.contains(itemId))
        m_opened.insert(itemId, next);
    co_return CaptureResult::Queued;
}

QCoro::Task<> CacheWriteBackTracker::queueConflictingEdit(DriveItem item, QJsonObject payload)
{
    qCInfo(lcWriteBack).noquote() << "write-back cache: copie perimee modifiee, conflit pour" << item.id;
    const QDateTime now = m_clock.nowUtc();
    SyncJournalCompanion entry = SyncJournalCompanion::insert({
        .opId = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .driveId = item.driveId,
        .opType = kUpdateContent,
        .createdAt = now,
    });
    entry.itemId = item.id;
    entry.payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    DriveItemsCompanion row = DriveItemCompanionMapper::toCompanion(item, true, QStringLiteral("conflict"));
    // The outbox entry and the item's row marked "conflict" go to the journal in one call, with
    // the entry's creation time passed along as the time of the conflict.
    QCoro::Task<> writing = m_journal.appendConflictingEdit(std::move(entry), std::move(row), kUpdateUpdate, now);
    co_await std::move(writing);
}

void CacheWriteBackTracker::forget(const QString& itemId)
{
    m_opened.remove(itemId);
    m_order.removeAll(itemId);
}

} // namespace korvane

#include "moc_cache_write_back_tracker.cpp"

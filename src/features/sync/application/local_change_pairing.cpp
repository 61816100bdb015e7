#include "features/sync/application/local_change_pairing.h"

#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "features/sync/application/local_change_context.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/drive_item.h"

#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

namespace {

bool sameLocalFingerprint(
    const std::optional<LocalTreeEntry>& now, std::optional<qint64> size, std::optional<qint64> mtime)
{
    if (!now)
        return !size && !mtime;
    return size == now->size && mtime == now->mtimeMs;
}

// A pending change's timer may be dropped from inside its own timeout: it is stopped
// at once, so it cannot fire for a newer change of the path, and deleted later.
std::shared_ptr<QTimer> makePendingChangeTimer()
{
    std::shared_ptr<QTimer> timer(new QTimer(), [](QTimer* dropped) {
        dropped->stop();
        dropped->deleteLater();
    });
    timer->setSingleShot(true);
    return timer;
}

LocalChangePairing::PendingCreate pendingWithFingerprint(const LocalChange& change, std::shared_ptr<QTimer> timer)
{
    const std::optional<LocalTreeEntry> now = LocalTreeScanner::statFile(change.path);
    return LocalChangePairing::PendingCreate { change, now ? std::optional<qint64>(now->size) : std::nullopt,
        now ? std::optional<qint64>(now->mtimeMs) : std::nullopt, std::move(timer) };
}

} // namespace

LocalChangePairing::LocalChangePairing(const LocalChangeContext& context, Delays delays, QObject* timerContext, Due due)
    : m_context(context)
    , m_delays(delays)
    , m_timerContext(timerContext)
    , m_due(std::move(due))
{
}

bool LocalChangePairing::isEmpty() const
{
    return m_pendingCreates.isEmpty() && m_pendingRemoves.isEmpty() && m_settling.isEmpty();
}

void LocalChangePairing::clear()
{
    m_pendingCreates.clear();
    m_pendingRemoves.clear();
    m_settling.clear();
}

bool LocalChangePairing::tracks(const QString& path) const
{
    if (m_settling.contains(path))
        return true;
    const auto samePath = [&path](const auto& pending) { return pending.change.path == path; };
    return std::any_of(m_pendingCreates.cbegin(), m_pendingCreates.cend(), samePath)
        || std::any_of(m_pendingRemoves.cbegin(), m_pendingRemoves.cend(), samePath);
}

bool LocalChangePairing::takeFileRemovalAt(const QString& path)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].change.path == path && !m_pendingRemoves[i].change.isDirectory) {
            m_pendingRemoves.removeAt(i);
            return true;
        }
    }
    return false;
}

bool LocalChangePairing::restartCreateAt(const QString& path)
{
    for (const PendingCreate& pending : std::as_const(m_pendingCreates)) {
        if (pending.change.path == path) {
            // A copy: buffering anew drops the pending entry it would otherwise read from.
            const LocalChange change = pending.change;
            bufferCreate(change);
            return true;
        }
    }
    return false;
}

bool LocalChangePairing::takeCreate(const PendingCreate& pending)
{
    for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
        if (m_pendingCreates[i].timer == pending.timer) {
            m_pendingCreates.removeAt(i);
            return true;
        }
    }
    return false;
}

bool LocalChangePairing::takeRemove(const PendingRemove& pending)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].timer == pending.timer) {
            m_pendingRemoves.removeAt(i);
            return true;
        }
    }
    return false;
}

void LocalChangePairing::followFolderMove(const QString& oldPrefix, const QString& newPrefix)
{
    for (PendingRemove& pending : m_pendingRemoves) {
        if (pending.change.path.startsWith(oldPrefix))
            pending.change.path = newPrefix + pending.change.path.mid(oldPrefix.size());
    }
}

void LocalChangePairing::settleThenUpdate(const LocalChange& change)
{
    std::shared_ptr<QTimer> timer = makePendingChangeTimer();
    const QString path = change.path;
    QObject::connect(timer.get(), &QTimer::timeout, m_timerContext, [this, path] { onSettleDue(path); });
    m_settling.insert(path, pendingWithFingerprint(change, timer));
    timer->start(m_delays.stabilityDelay);
}

void LocalChangePairing::onSettleDue(const QString& path)
{
    const auto it = m_settling.find(path);
    if (it == m_settling.end())
        return;
    const PendingCreate waited = it.value();
    const std::optional<LocalTreeEntry> current = LocalTreeScanner::statFile(path);
    if (current && !sameLocalFingerprint(current, waited.size, waited.mtimeMs)) {
        settleThenUpdate(waited.change);
        return;
    }
    m_settling.erase(it);
    m_due.settled(waited.change);
}

void LocalChangePairing::bufferCreate(const LocalChange& change)
{
    for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
        if (m_pendingCreates[i].change.path == change.path) {
            m_pendingCreates.removeAt(i);
            break;
        }
    }
    std::shared_ptr<QTimer> timer = makePendingChangeTimer();
    const QString path = change.path;
    QObject::connect(timer.get(), &QTimer::timeout, m_timerContext, [this, path] { onCreateDue(path); });
    m_pendingCreates.append(pendingWithFingerprint(change, timer));
    timer->start(m_delays.pairingWindow);
}

void LocalChangePairing::onCreateDue(const QString& path)
{
    for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
        if (m_pendingCreates[i].change.path != path)
            continue;
        const PendingCreate pending = m_pendingCreates.takeAt(i);
        const std::optional<LocalTreeEntry> current = LocalTreeScanner::statFile(path);
        if (!pending.change.isDirectory && current && !sameLocalFingerprint(current, pending.size, pending.mtimeMs)) {
            // Still being written: not sent until it holds still.
            bufferCreate(pending.change);
            return;
        }
        m_due.create(pending.change);
        return;
    }
}

void LocalChangePairing::bufferRemove(const LocalChange& change, const QString& itemId)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].change.path == change.path) {
            m_pendingRemoves.removeAt(i);
            break;
        }
    }
    std::shared_ptr<QTimer> timer = makePendingChangeTimer();
    // Found by its timer, not its path: a rename of its folder moves the path meanwhile.
    const QTimer* due = timer.get();
    QObject::connect(timer.get(), &QTimer::timeout, m_timerContext, [this, due] { onRemoveDue(due); });
    m_pendingRemoves.append(PendingRemove { change, itemId, timer });
    timer->start(m_delays.pairingWindow);
}

void LocalChangePairing::onRemoveDue(const QTimer* due)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].timer.get() != due)
            continue;
        const LocalChange change = m_pendingRemoves.takeAt(i).change;
        m_due.remove(change);
        return;
    }
}

QCoro::Task<bool> LocalChangePairing::isPlausibleMove(LocalChange created, LocalChange removed, QString itemId)
{
    std::optional<DriveItem> cached;
    try {
        cached = co_await m_context.cache.cachedItem(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << itemId << error.what();
    }
    const bool folder = cached ? cached->isFolder() : removed.isDirectory;
    if (folder != created.isDirectory)
        co_return false;
    // Gone again before its creation came due (a download's echo whose folder the user
    // renamed meanwhile, no longer recognised as the mirror's own): nothing there can
    // be the removed item, which would otherwise be renamed onto another file's name.
    if (!QFileInfo::exists(created.path))
        co_return false;
    const PathRules& rules = m_context.rules;
    if (rules.equals(created.path, removed.path))
        co_return false;
    if (rules.fileName(created.path) == rules.fileName(removed.path))
        co_return true;
    // A folder under another name in another parent is too loose a match. A file is
    // held to its size and bytes, as for a rename in place: sent as a deletion and an
    // upload instead, the move would cut the item from another client's edit of it.
    const bool sameParent = rules.equals(rules.parent(created.path), rules.parent(removed.path));
    if (folder)
        co_return sameParent&& holdsFolderContent(created.path, removed.path);
    const QFileInfo now(created.path);
    if (now.isFile() && cached) {
        if (now.size() != cached->size)
            co_return false;
        co_return holdsItemBytes(created.path, *cached, m_context.state.contentHashes.value(removed.path));
    }
    co_return sameParent;
}

bool LocalChangePairing::holdsFolderContent(const QString& createdPath, const QString& removedPath) const
{
    // Any folder made beside a removed one is not its rename: a new folder made a moment
    // before the user renamed another would take the renamed one's item, and its name.
    // A renamed folder still holds at least one of the files mapped below the old name.
    const PathRules& rules = m_context.rules;
    const QString prefix = removedPath + rules.separator();
    bool anyMapped = false;
    for (const QString& path : m_context.state.mapping.paths()) {
        if (!path.startsWith(prefix) || path.indexOf(rules.separator(), prefix.size()) >= 0)
            continue;
        anyMapped = true;
        const QFileInfo moved(rules.join(createdPath, path.mid(prefix.size())));
        if (moved.exists() || moved.isSymLink())
            return true;
    }
    return !anyMapped;
}

bool LocalChangePairing::holdsItemBytes(
    const QString& path, const DriveItem& item, const std::optional<QString>& knownHere)
{
    // A file of the same size made beside a removed one may be another file moved or
    // written there: taken for the removed item, it would be mapped to that item's bytes
    // and its own never sent. Large files are not hashed on this thread; for them the
    // size stands alone.
    if (!item.contentHash && !knownHere)
        return true;
    if (QFileInfo(path).size() >= FileHasher::kOwnThreadFrom)
        return true;
    const FileDigest digest = FileHasher::sha256Now(path);
    if (!digest.sha256)
        return false;
    const auto same = [&digest](const std::optional<QString>& expected) {
        return expected && FileHasher::sameSha256(*digest.sha256, *expected);
    };
    return same(item.contentHash) || same(knownHere);
}

} // namespace korvane

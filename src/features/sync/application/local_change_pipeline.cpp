#include "features/sync/application/local_change_pipeline.h"

#include "data_engine/local_drive_repository.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/domain/sync_log.h"
#include "features/sync/data/local_tree_scanner.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/drive_item.h"

#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {

LocalChangePipeline::LocalChangePipeline(Context context, Timings timings, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_timings(std::move(timings))
    , m_queue([this] {
        if (isIdle())
            Q_EMIT idle();
    })
    , m_remapper(m_context.state, m_context.rules)
    , m_pairing(m_context, LocalChangePairing::Delays { m_timings.pairingWindow, m_timings.stabilityDelay }, this,
          LocalChangePairing::Due {
              // Counted as under way until it runs, like any queued change: the look for
              // unsent files would otherwise announce the file once more meanwhile.
              .create =
                  [this](const LocalChange& created) {
                      m_queue.enqueueFor(
                          created.path, [this, created] { return m_operations.uploadWhenMapped(created); });
                  },
              // Still a change under way while it waits behind others: a pull meanwhile
              // would otherwise make the item again here, its folder included, and once
              // the deletion lands that copy would stay on this side alone.
              // Weighed with the deletions due with it before any is sent: a folder emptied
              // by mistake, or a disk gone, must not empty the drive on the service.
              .remove = [this](const LocalChange& removed) { addDueDeletion(removed); },
              .settled = [this](const LocalChange& modified) { onSettled(modified); },
          })
    , m_operations(m_context, m_remapper, m_current,
          LocalChangeOperations::Events {
              .pathLost = [this] { Q_EMIT pathLost(); },
              .folderMoved
              = [this](const QString& oldPath, const QString& newPath) { onFolderMoved(oldPath, newPath); },
          })
{
    m_deletionBatchTimer.setSingleShot(true);
    connect(&m_deletionBatchTimer, &QTimer::timeout, this, &LocalChangePipeline::weighDueDeletions);
}

LocalChangePipeline::~LocalChangePipeline() = default;

bool LocalChangePipeline::isIdle() const
{
    return m_queue.isEmpty() && m_pairing.isEmpty() && m_dueDeletions.isEmpty();
}

void LocalChangePipeline::addDueDeletion(const LocalChange& removed)
{
    if (m_dueDeletions.isEmpty())
        m_deletionBatchAge.start();
    m_dueDeletions.append(removed);
    const auto left = m_timings.deletionBatchLimit - std::chrono::milliseconds(m_deletionBatchAge.elapsed());
    m_deletionBatchTimer.start(std::max(std::chrono::milliseconds(0), std::min(m_timings.deletionBatchWindow, left)));
}

void LocalChangePipeline::weighDueDeletions()
{
    const QList<LocalChange> batch = std::exchange(m_dueDeletions, {});
    if (batch.isEmpty())
        return;
    if (m_deletionGate)
        m_deletionGate(batch);
    else
        sendDeletions(batch);
    if (isIdle())
        Q_EMIT idle();
}

void LocalChangePipeline::sendDeletions(const QList<LocalChange>& deletions)
{
    for (const LocalChange& removed : deletions)
        m_queue.enqueueFor(removed.path, [this, removed] { return m_operations.deletion(removed); });
}

void LocalChangePipeline::clear()
{
    m_current.renew();
    m_deletionBatchTimer.stop();
    m_dueDeletions.clear();
    m_queue.clear();
    m_pairing.clear();
    m_remapper.clear();
    m_operations.clear();
}

void LocalChangePipeline::handle(const LocalChange& change)
{
    // Looked at again after each pull until an item stands for it: whatever becomes of
    // this announcement, the path is not left on this side alone.
    if (change.type != LocalChangeType::removed && !m_context.state.mapping.contains(change.path))
        m_context.state.unmapped.add(change.path);
    m_queue.enqueueFor(change.path, [this, change] { return handleChange(change); });
}

QCoro::Task<> LocalChangePipeline::updateInPlace(LocalChange change, QString itemId)
{
    return m_operations.updateInPlace(std::move(change), std::move(itemId));
}

QCoro::Task<> LocalChangePipeline::rename(QString itemId, LocalChange created, QString oldPath)
{
    return m_operations.rename(std::move(itemId), std::move(created), std::move(oldPath));
}

void LocalChangePipeline::scheduleStatusReturn()
{
    auto publishSynced = [this] {
        if (m_context.runningAndNotPaused())
            m_context.publishStatus(LocalSyncStatus::synced);
    };
    if (m_timings.statusTimer)
        m_timings.statusTimer(m_timings.statusReturn, this, std::move(publishSynced));
    else
        QTimer::singleShot(m_timings.statusReturn, this, std::move(publishSynced));
}

bool LocalChangePipeline::isEcho(const LocalChange& change) const
{
    const EchoSet& echo = m_context.state.echo;
    if (change.isDirectory)
        return echo.contains(change.path);
    return change.type == LocalChangeType::removed ? echo.ownsRemovalOf(change.path) : echo.ownsChangeOf(change.path);
}

QCoro::Task<bool> LocalChangePipeline::handleReplacement(LocalChange change)
{
    // A folder deleted and a file of the same name made in its place (or the reverse)
    // faster than the watcher's delay reaches here as one change of the new entry, at a
    // path still mapped to the old item: sent as an edit of that item, a file's bytes
    // would go to a folder, and a new folder's files into a file. The old item left, as
    // a removal of its own kind (held like any other when it takes many items with it);
    // the new entry is new, sent as such by the look for unsent files once the item no
    // longer stands at its path.
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(change.path);
    if (change.type == LocalChangeType::removed || !itemId)
        co_return false;
    const QFileInfo now(change.path);
    if (!now.exists() || now.isSymLink())
        co_return false;
    const LifetimeGuard::Watch current = m_current.watch();
    std::optional<DriveItem> cached;
    try {
        QCoro::Task<std::optional<DriveItem>> reading = m_context.cache.cachedItem(*itemId);
        cached = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << *itemId << error.what();
    }
    if (!current || !cached || cached->isFolder() == now.isDir())
        co_return false;
    QCoro::Task<> replacing = replaceItemAt(change.path, cached->isFolder());
    co_await std::move(replacing);
    co_return true;
}

void LocalChangePipeline::handleReplaced(const QString& path, bool itemWasFolder)
{
    m_queue.enqueueFor(path, [this, path, itemWasFolder] { return handleReplacedNow(path, itemWasFolder); });
}

QCoro::Task<> LocalChangePipeline::handleReplacedNow(QString path, bool itemWasFolder)
{
    m_context.publishStatus(LocalSyncStatus::uploading);
    const LifetimeGuard::Watch current = m_current.watch();
    QCoro::Task<> replacing = replaceItemAt(path, itemWasFolder);
    co_await std::move(replacing);
    if (current)
        scheduleStatusReturn();
}

QCoro::Task<> LocalChangePipeline::replaceItemAt(QString path, bool itemWasFolder)
{
    qCInfo(lcLocalSync) << "element remplace par un autre de l'autre type:" << path;
    m_context.state.unmapped.add(path);
    // Once the item's removal went out, the new entry no longer stands for it: the look
    // for unsent entries that follows sends it. Held back with others, it waits for the
    // user's answer, still mapped.
    Q_EMIT pathLost();
    const LocalChange removal { LocalChangeType::removed, path, itemWasFolder };
    QCoro::Task<> removing = handleRemoved(removal);
    co_await std::move(removing);
}

QCoro::Task<> LocalChangePipeline::handleChange(LocalChange change)
{
    if (isEcho(change))
        co_return;
    // The user put something at a path the mirror had emptied: a removal there is the
    // user's again.
    if (change.type != LocalChangeType::removed)
        m_context.state.echo.forgetVacated(change.path);
    m_context.publishStatus(LocalSyncStatus::uploading);
    const LifetimeGuard::Watch current = m_current.watch();
    QCoro::Task<bool> replacing = handleReplacement(change);
    const bool replaced = co_await std::move(replacing);
    if (!current)
        co_return;
    if (replaced) {
        scheduleStatusReturn();
        co_return;
    }
    switch (change.type) {
    case LocalChangeType::created:
        co_await handleCreated(change);
        break;
    case LocalChangeType::modified:
        co_await handleModified(change);
        break;
    case LocalChangeType::removed:
        co_await handleRemoved(change);
        break;
    }
    scheduleStatusReturn();
}

QCoro::Task<> LocalChangePipeline::handleCreated(LocalChange change)
{
    // Deleted and written again under the same name (how many editors save): the
    // item's content changed, the item did not go.
    if (!change.isDirectory && m_pairing.takeFileRemovalAt(change.path)) {
        m_pairing.settleThenUpdate(LocalChange { LocalChangeType::modified, change.path, false });
        co_return;
    }
    const bool paired = co_await pairWithPendingRemove(change);
    if (!paired)
        m_pairing.bufferCreate(change);
}

QCoro::Task<> LocalChangePipeline::handleModified(LocalChange change)
{
    if (change.isDirectory)
        co_return;
    // Still being written: the creation waits for the file to settle.
    if (m_pairing.restartCreateAt(change.path))
        co_return;
    if (m_operations.holdEditOfUpload(change.path))
        co_return;
    m_pairing.settleThenUpdate(change);
}

void LocalChangePipeline::onSettled(const LocalChange& modified)
{
    const QString& path = modified.path;
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(path);
    if (itemId)
        m_queue.enqueueFor(path, [this, modified, id = *itemId] { return m_operations.updateInPlace(modified, id); });
    else
        m_queue.enqueueFor(path, [this, modified] { return m_operations.upload(modified); });
}

QCoro::Task<> LocalChangePipeline::handleRemoved(LocalChange change)
{
    m_pairing.stopSettling(change.path);
    m_remapper.followFolderMoves(change);
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(change.path);
    if (!itemId) {
        co_await m_operations.deletion(change);
        co_return;
    }
    const LifetimeGuard::Watch current = m_current.watch();
    // Out of the queue and not yet buffered or sent: a pull must still see the removal
    // under way while it is weighed against the files that came in, or it would write
    // the item back there.
    m_operations.startLeaving(change.path);
    const auto weighed = qScopeGuard([this, path = change.path, current] {
        if (current)
            m_operations.stopLeaving(path);
    });
    const QList<LocalChangePairing::PendingCreate> creates = m_pairing.creates();
    for (const LocalChangePairing::PendingCreate& pending : creates) {
        const bool plausible = co_await m_pairing.isPlausibleMove(pending.change, change, *itemId);
        if (!current)
            co_return;
        if (!plausible)
            continue;
        if (m_pairing.takeCreate(pending)) {
            co_await m_operations.rename(*itemId, pending.change, change.path);
            co_return;
        }
    }
    m_pairing.bufferRemove(change, *itemId);
}

QCoro::Task<bool> LocalChangePipeline::pairWithPendingRemove(LocalChange created)
{
    const LifetimeGuard::Watch current = m_current.watch();
    const QList<LocalChangePairing::PendingRemove> removes = m_pairing.removes();
    for (const LocalChangePairing::PendingRemove& pending : removes) {
        const bool plausible = co_await m_pairing.isPlausibleMove(created, pending.change, pending.itemId);
        if (!current)
            co_return true;
        if (!plausible)
            continue;
        if (m_pairing.takeRemove(pending)) {
            co_await m_operations.rename(pending.itemId, created, pending.change.path);
            co_return true;
        }
    }
    co_return false;
}

void LocalChangePipeline::onFolderMoved(const QString& oldPath, const QString& newPath)
{
    const auto [oldPrefix, newPrefix] = m_remapper.remapSubtree(oldPath, newPath);
    m_pairing.followFolderMove(oldPrefix, newPrefix);
    // What was made in the folder just before it moved was looked for at its old path
    // and never sent.
    announceUnmappedBelow(newPath);
}

void LocalChangePipeline::uploadFailed(const QString& localPath)
{
    m_operations.uploadFailed(localPath);
    m_context.state.unmapped.add(localPath);
}

void LocalChangePipeline::uploadFinished(const QString& localPath)
{
    // A look for unsent files may have announced the file while the queue was still
    // sending it (after a restart the queue resumes what the ended process left, and the
    // look can come first): that announcement is this upload, not a file written anew.
    const auto createAt = [&localPath](const LocalChangePairing::PendingCreate& pending) {
        return pending.change.path == localPath;
    };
    const QList<LocalChangePairing::PendingCreate>& creates = m_pairing.creates();
    if (m_queue.holds(localPath) || std::any_of(creates.cbegin(), creates.cend(), createAt))
        m_operations.announcedWhileUploading(localPath);
    if (m_operations.uploadFinished(localPath))
        m_pairing.settleThenUpdate(LocalChange { LocalChangeType::modified, localPath, false });
}

bool LocalChangePipeline::tracks(const QString& path) const
{
    if (m_operations.tracks(path) || m_pairing.tracks(path) || m_queue.holds(path))
        return true;
    return std::any_of(m_dueDeletions.cbegin(), m_dueDeletions.cend(),
        [&path](const LocalChange& removed) { return removed.path == path; });
}

bool LocalChangePipeline::neverSent(const QString& path) const
{
    const PathRules& rules = m_context.rules;
    const std::optional<QString> relative = rules.relativePath(path, m_context.syncRoot());
    return PackageFileWatcher::isExcludedPath(relative.value_or(path))
        || MirrorDownloader::isPartialName(rules.fileName(path));
}

bool LocalChangePipeline::announceIfUnsent(const QString& path, bool isDirectory,
    const std::function<bool(const QString&)>& stillComing, const std::function<bool(const QString&)>& notOurs)
{
    MirrorState& state = m_context.state;
    // The mirror's own write under way: looked at again by the next pull's look.
    if (state.echo.contains(path))
        return true;
    if (neverSent(path) || (notOurs && notOurs(path)))
        return false;
    // Refused by the service as it stands: the same bytes under the same name would be
    // refused again at every look. A write or a new name is what sends it again.
    const auto refused = state.refusedUploads.constFind(path);
    if (refused != state.refusedUploads.constEnd()) {
        if (!isDirectory && refused->fingerprint == EchoSet::fingerprintOf(path))
            return false;
        state.refusedUploads.remove(path);
        if (m_context.refusedUploadsChanged)
            m_context.refusedUploadsChanged();
    }
    if (tracks(path) || (stillComing && stillComing(path)))
        return true;
    handle(LocalChange { LocalChangeType::created, path, isDirectory });
    return true;
}

void LocalChangePipeline::announceUnmappedBelow(const QString& folder,
    const std::function<bool(const QString& path)>& stillComing,
    const std::function<void(const QString& path)>& skippedLink)
{
    MirrorState& state = m_context.state;
    const PathRules& rules = m_context.rules;
    LocalTreeScanner::LinkVisitor reportLink;
    if (skippedLink) {
        reportLink = [&](const QString& path) {
            if (!neverSent(path))
                skippedLink(path);
        };
    }
    const LocalTreeScanner::Visitor announce = [&](const LocalTreeEntry& entry) {
        if (rules.equals(entry.path, folder) || state.mapping.contains(entry.path))
            return;
        announceIfUnsent(entry.path, entry.isDirectory, stillComing, {});
    };
    LocalTreeScanner::scan(folder, LocalTreeScanner::Detail::kinds, announce, reportLink);
}

bool LocalChangePipeline::announceUnmappedInFolder(const std::function<bool(const QString& path)>& stillComing,
    const std::function<bool(const QString& path)>& notOurs,
    const std::function<void(const QString& path)>& skippedLink,
    const std::function<void(const QString& path)>& unreadable)
{
    const QString root = m_context.syncRoot();
    if (root.isEmpty())
        return false;
    MirrorState& state = m_context.state;
    return state.unmapped.look(
        root, state.mapping,
        [&](const QString& path, bool isDirectory) { return announceIfUnsent(path, isDirectory, stillComing, notOurs); },
        [&](const QString& path) {
            if (skippedLink && !neverSent(path))
                skippedLink(path);
        },
        [&](const QString& path) {
            if (unreadable && !neverSent(path))
                unreadable(path);
        });
}

} // namespace korvane

#include "moc_local_change_pipeline.cpp"

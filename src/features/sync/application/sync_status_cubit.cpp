/*
 * Turns timer ticks, change signals, the network's return and explicit requests into sync cycles,
 * and folds their outcome with the mirror's reports into one published state. Triggers meet in
 * runOnce(), where m_cycles lets one cycle run at a time and remembers a request made meanwhile.
 * Each update copies the current state, changes its own fields and publishes the copy, so cycle
 * results and mirror reports do not erase each other. While a cycle runs, mirror reports leave the
 * mode alone, and a successful cycle settles it at its end. start() must have set a drive before a
 * cycle can do anything.
 */
#include "features/sync/application/sync_status_cubit.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "features/sync/application/sync_coordinator.h"
#include "features/sync/application/sync_mirror.h"
#include "features/sync/data/connectivity_monitor.h"
#include "features/sync/data/sse_sync_client.h"
#include "features/sync/domain/unmaterializable_reason.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QHash>
#include <exception>

namespace korvane {

namespace {

QString cycleErrorText(const std::exception& error)
{
    // A Failure is shown by the name of its kind, not by its message; other exceptions give their
    // what() text. The pointer form of dynamic_cast yields null on a mismatch instead of throwing.
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return QString::fromLatin1(Failure::kindName(failure->kind()));
    return QString::fromUtf8(error.what());
}

struct UnmaterializableCounts {
    int illegalName = 0;
    int caseCollision = 0;
    int nameTooLong = 0;
    int symbolicLink = 0;
    int securityBlocked = 0;
    int unreadable = 0;
    int unreadableHere = 0;
    int moveBlocked = 0;

    // The switch has no default, so a reason without a case would be counted nowhere. A new reason
    // needs a field, a case here and a line in countLeftOut().
    void add(UnmaterializableReason reason)
    {
        switch (reason) {
        case UnmaterializableReason::illegalName:
            ++illegalName;
            break;
        case UnmaterializableReason::caseCollision:
            ++caseCollision;
            break;
        case UnmaterializableReason::nameTooLong:
            ++nameTooLong;
            break;
        case UnmaterializableReason::symbolicLink:
            ++symbolicLink;
            break;
        case UnmaterializableReason::securityBlocked:
            ++securityBlocked;
            break;
        case UnmaterializableReason::unreadable:
            ++unreadable;
            break;
        case UnmaterializableReason::unreadableHere:
            ++unreadableHere;
            break;
        case UnmaterializableReason::moveBlocked:
            ++moveBlocked;
            break;
        }
    }
};

UnmaterializableCounts countUnmaterializable(const SyncMirror& mirror)
{
    // Counts start from zero at each call and cover both items and bare paths: two items with
    // caseCollision and one path with symbolicLink give caseCollision 2 and symbolicLink 1.
    UnmaterializableCounts counts;
    for (const UnmaterializableReason reason : mirror.unmaterializableItems())
        counts.add(reason);
    for (const UnmaterializableReason reason : mirror.unmaterializablePaths())
        counts.add(reason);
    return counts;
}

// What the mirror leaves out, as its last pull and look found it.
void countLeftOut(SyncStatusState& state, const SyncMirror& mirror)
{
    const UnmaterializableCounts left = countUnmaterializable(mirror);
    state.illegalNameCount = left.illegalName;
    state.caseCollisionCount = left.caseCollision;
    state.nameTooLongCount = left.nameTooLong;
    state.symbolicLinkCount = left.symbolicLink;
    state.securityBlockedCount = left.securityBlocked;
    state.unreadableCount = left.unreadable;
    state.unreadableHereCount = left.unreadableHere;
    state.blockedMoveCount = left.moveBlocked;
}

} // namespace

SyncStatusCubit::SyncStatusCubit(Dependencies dependencies, QObject* parent)
    : StateHolder(SyncStatusState {}, parent)
    , m_deps(dependencies)
{
    connect(&m_deps.coordinator, &SyncCoordinator::mirrorRescanFailed, this,
        [this] { setMirrorError(mirrorErrorText); });
}

SyncStatusCubit::~SyncStatusCubit()
{
    unsubscribe();
}

QCoro::Task<> SyncStatusCubit::start(QString driveId)
{
    // Starting the same drive again while its timer exists changes nothing. After stop() the timer
    // is gone, so the same drive can be started anew.
    if (isClosed() || (m_driveId == driveId && m_timer))
        co_return;
    m_driveId = driveId;
    // Drops the former drive's timer and connections first; otherwise a second connectivity
    // connection would be added beside the old one.
    unsubscribe();
    m_changes = m_deps.changes.signals(driveId);
    connect(m_changes.get(), &SseSubscription::changed, this, &SyncStatusCubit::onTick);
    if (m_deps.connectivity)
        m_connectivitySubscription = connect(m_deps.connectivity, &ConnectivityMonitor::connectivityChanged, this,
            &SyncStatusCubit::onConnectivityChanged);
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(period);
    connect(m_timer.get(), &QTimer::timeout, this, &SyncStatusCubit::onTick);
    m_timer->start();
    const LifetimeGuard::Watch alive = watch();
    // The first cycle runs at once rather than after a full period, and start() completes only
    // when it ends or is turned away.
    co_await runOnce(alive, this);
}

void SyncStatusCubit::stop()
{
    unsubscribe();
    // Without a drive id runOnce() returns at once, and a cycle already under way runs to its end
    // but starts no follow-up.
    m_driveId.reset();
    if (!isClosed())
        publish(state().withMode(SyncMode::idle));
}

void SyncStatusCubit::close()
{
    unsubscribe();
    StateHolder::close();
}

QCoro::Task<> SyncStatusCubit::syncOnce()
{
    const LifetimeGuard::Watch alive = watch();
    co_await runOnce(alive, this);
}

void SyncStatusCubit::mirrorStatusChanged(LocalSyncStatus status)
{
    // The most specific cause wins: a folder held elsewhere comes before missing disk space, and
    // the general text is the last resort. Statuses other than error and synced leave the last
    // error standing.
    if (status == LocalSyncStatus::error) {
        const std::optional<QString> heldElsewhere = m_deps.mirror.folderHeldElsewhere();
        const std::optional<qint64> needed = m_deps.mirror.diskSpaceNeeded();
        setMirrorError(heldElsewhere ? folderHeldElsewhereText(*heldElsewhere)
                : needed                ? diskFullText(*needed)
                                        : mirrorErrorText);
    }
    else if (status == LocalSyncStatus::synced)
        setMirrorError(std::nullopt);
    // Even a synced status counts as pulling while the mirror says a pull is under way, so the
    // folder is not shown as up to date too early.
    setMirrorProgress(
        status == LocalSyncStatus::downloading || m_deps.mirror.pullUnderWay(), m_deps.mirror.pendingDownloads());
}

void SyncStatusCubit::setMirrorProgress(bool pulling, int pendingDownloads)
{
    if (isClosed())
        return;
    SyncStatusState next = state();
    next.mirrorPulling = pulling;
    next.pendingDownloadCount = pendingDownloads;
    next.newFilesWaitingCount = m_deps.mirror.newFilesWaiting();
    // A pull of the mirror may have moved, or left behind, what it could not place before:
    // the count follows it rather than the next cycle.
    if (!pulling)
        countLeftOut(next, m_deps.mirror);
    // Modes outside these three, such as offline, are kept: a mirror report must not hide that the
    // network is gone.
    if (next.mode == SyncMode::idle || next.mode == SyncMode::error || next.mode == SyncMode::syncing) {
        // A cycle under way stays shown as such; the cycle's end settles it.
        if (!m_cycles.running())
            next.mode = settledMode(next);
    }
    publish(next);
}

void SyncStatusCubit::mirrorPauseChanged(const MirrorPauseState& pause)
{
    if (isClosed())
        return;
    SyncStatusState next = state();
    next.mirrorPause = pause;
    publish(next);
}

QString SyncStatusCubit::diskFullText(qint64 neededBytes)
{
    return QStringLiteral("Espace disque insuffisant : %1 nécessaires pour les fichiers en attente")
        .arg(formatBytes(neededBytes));
}

QString SyncStatusCubit::folderHeldElsewhereText(const QString& folder)
{
    return QStringLiteral("Le dossier %1 est déjà synchronisé par une autre instance de Korvane")
        .arg(QDir::toNativeSeparators(folder));
}

void SyncStatusCubit::setMirrorError(std::optional<QString> error)
{
    // Reports may still arrive after close(), when nothing more is to be published.
    if (isClosed())
        return;
    SyncStatusState next = state();
    next.mirrorError = std::move(error);
    // A cycle under way or the network's absence says more; the cycle's end settles it.
    if ((next.mode == SyncMode::idle || next.mode == SyncMode::error || next.mode == SyncMode::syncing)
        && !m_cycles.running())
        next.mode = settledMode(next);
    publish(next);
}

SyncMode SyncStatusCubit::settledMode(const SyncStatusState& state)
{
    // Problems come before progress. With no error, two pending downloads give syncing even when
    // no pull runs; the same two downloads with a mirror problem reported by problemText() give
    // error.
    if (state.errorMessage || state.problemText())
        return SyncMode::error;
    // Files still coming down, or new ones not sent yet: the folder is not up to date.
    return state.mirrorPulling || state.pendingDownloadCount > 0 || state.newFilesWaitingCount > 0 ? SyncMode::syncing
                                                                                                   : SyncMode::idle;
}

void SyncStatusCubit::unsubscribe()
{
    m_timer.reset();
    m_changes.reset();
    // The monitor is not owned here, so its connection must be cut by hand, whereas the timer's
    // and the subscription's go with their objects. Disconnecting an empty handle does nothing
    // harmful, which lets this run before any start().
    disconnect(m_connectivitySubscription);
    m_connectivitySubscription = {};
}

void SyncStatusCubit::onConnectivityChanged(bool online)
{
    if (!online) {
        m_offline = true;
        publish(state().withMode(SyncMode::offline));
        return;
    }
    // An online signal with no offline one before it is ignored, so it starts no extra cycle.
    if (!m_offline)
        return;
    m_offline = false;
    publish(state().withMode(SyncMode::idle));
    fireAndForget(resumeOnline(watch(), this), QStringLiteral("synchronisation au retour du reseau"));
}

QCoro::Task<> SyncStatusCubit::resumeOnline(LifetimeGuard::Watch alive, SyncStatusCubit* self)
{
    // The cycle comes before the mirror's pull, so local edits held back while offline are offered
    // to the service first.
    co_await runOnce(alive, self);
    // The mirror's own work at the network's return: its pull's look sends again the new
    // files whose upload failed while offline, and a pull that failed meanwhile is made good.
    if (alive)
        self->m_deps.coordinator.refreshMirror();
}

void SyncStatusCubit::onTick()
{
    fireAndForget(runOnce(watch(), this), QStringLiteral("cycle de synchronisation"));
}

QCoro::Task<> SyncStatusCubit::runOnce(LifetimeGuard::Watch alive, SyncStatusCubit* self)
{
    // The watch is tested first because self may no longer exist when it has expired.
    if (!alive || !self->m_driveId)
        co_return;
    // A refused begin() means a cycle is already running; the request is picked up through
    // pending() at that cycle's end.
    if (!self->m_cycles.begin())
        co_return;
    self->publish(self->state().withMode(SyncMode::syncing));
    // Copied because stop() or start() may change m_driveId while the cycle is suspended.
    const QString driveId = *self->m_driveId;
    SyncCoordinator* coordinator = &self->m_deps.coordinator;
    std::optional<QString> failure;
    std::optional<DeltaSyncResult> result;
    std::optional<PushBlockedSummary> blocked;
    try {
        // The summary is read after the cycle so that it reflects the push just made. If either
        // call throws, the whole cycle counts as failed, even when the pull itself went through.
        const DeltaSyncResult pulled = co_await coordinator->runCycle(driveId);
        result = pulled;
        const PushBlockedSummary summary = co_await coordinator->blockedPushSummary();
        blocked = summary;
    } catch (const std::exception& error) {
        failure = cycleErrorText(error);
    }
    if (!alive)
        co_return;
    // Read again after the waits, so what the mirror reported during the cycle is kept.
    SyncStatusState next = self->state();
    if (failure) {
        // Offline, a failed cycle is what is expected: the offline banner stays.
        next.mode = self->m_offline ? SyncMode::offline : SyncMode::error;
        // Only the mode and the message change on failure: the last sync time, the cursor and the
        // counts still describe the last cycle that succeeded.
        next.errorMessage = failure;
    } else {
        next.lastSyncAt = self->m_deps.clock.nowUtc();
        // Both optionals are filled here, since no failure means both awaits above returned.
        next.cursor = result->cursor;
        next.errorMessage.reset();
        countLeftOut(next, self->m_deps.mirror);
        next.quotaBlockedCount = blocked->quotaBlocked;
        next.permissionBlockedCount = blocked->permissionBlocked;
        next.refusedDeletionCount = int(self->m_deps.mirror.refusedDeletions().size());
        next.refusedUploadCount = int(self->m_deps.mirror.refusedUploads().size());
        next.failedPushCount = blocked->failedForGood;
        next.newFilesWaitingCount = self->m_deps.mirror.newFilesWaiting();
        // Comes last because settledMode() reads the message and counts set just above.
        next.mode = settledMode(next);
    }
    self->publish(next);
    // Asked for during this cycle: one more follows, as a task of its own.
    const bool again = self->m_cycles.pending();
    // Must precede onTick(): the follow-up begins with begin(), which would turn it away while
    // this cycle still counted as running.
    self->m_cycles.stop();
    if (again && self->m_driveId)
        self->onTick();
}

} // namespace korvane

#include "moc_sync_status_cubit.cpp"

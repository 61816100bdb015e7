/*
 * Sends local edits before pulling remote changes, so the service has been offered the user's work
 * by the time its changes are read. Rescans and local deletions are not awaited by those who cause
 * them: they run as detached static coroutines given a lifetime watch and a plain pointer, and
 * check the watch after a suspension before touching the coordinator again. The member coroutines
 * carry no such watch, so whoever awaits them must keep the coordinator alive until they end.
 */
#include "features/sync/application/sync_coordinator.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/sync/application/delta_sync_service.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/sync_mirror.h"
#include "features/sync/domain/sync_log.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

namespace korvane {

SyncCoordinator::SyncCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    connect(&m_deps.deletions, &DeletionBroadcaster::events, this, &SyncCoordinator::onDeletion);
}

QCoro::Task<DeltaSyncResult> SyncCoordinator::runCycle(QString driveId)
{
    // Comes first and catches its own standard exceptions, so a failed push still lets the pull
    // below run.
    co_await captureAndPush();
    const DeltaSyncResult result = co_await m_deps.delta.sync(driveId);
    // Skipped changes count too: the mirror may still lack what an earlier pass applied.
    if (result.applied > 0)
        triggerRescan();
    co_return result;
}

QCoro::Task<> SyncCoordinator::captureAndPush()
{
    try {
        // Calling an empty std::function would throw, and the handler below would then skip the
        // drain as well.
        if (m_deps.captureEdits)
            co_await m_deps.captureEdits();
        const int pushed = co_await m_deps.outbox.drain();
        if (pushed > 0)
            qCDebug(lcLocalSync) << "modifications locales envoyees:" << pushed;
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "envoi des modifications locales interrompu:" << error.what();
    }
}

QCoro::Task<DeltaSyncResult> SyncCoordinator::refreshFromRemote(QString driveId)
{
    const DeltaSyncResult result = co_await m_deps.delta.sync(driveId);
    // Reached only when the pull returned: if sync() throws, the exception goes to the caller and
    // no rescan is asked for.
    triggerRescan();
    co_return result;
}

QCoro::Task<PushBlockedSummary> SyncCoordinator::blockedPushSummary()
{
    const PushBlockedSummary summary = co_await m_deps.outbox.blockedSummary();
    co_return summary;
}

void SyncCoordinator::refreshMirror()
{
    triggerRescan();
}

void SyncCoordinator::triggerRescan()
{
    fireAndForget(safeRescan(m_guard.watch(), this, &m_deps.mirror), QStringLiteral("analyse du dossier local"));
}

// The mirror lives as long as the coordinator, which the watch checks.
QCoro::Task<> SyncCoordinator::safeRescan(LifetimeGuard::Watch alive, SyncCoordinator* self, SyncMirror* mirror)
{
    bool failed = false;
    try {
        co_await mirror->rescanAll();
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "local mirror rescan failed: " << error.what();
        failed = true;
    }
    // The signal waits until the handler is left, and is sent only if the coordinator outlived the
    // rescan.
    if (failed && alive)
        Q_EMIT self->mirrorRescanFailed();
}

void SyncCoordinator::onDeletion(const DeletionEvent& event)
{
    // A restored item has no local copy to delete; the rescan lets the mirror bring it back.
    if (event.operation == DeletionOperation::Restored) {
        triggerRescan();
        return;
    }
    // One detached task per item: a copy that is kept, or whose removal fails, does not hold up
    // the others.
    for (const QString& itemId : event.itemIds)
        fireAndForget(deleteLocalByItemId(m_guard.watch(), this, itemId),
            QStringLiteral("suppression de la copie locale"));
}

// A local copy that holds edits the service has not received stays, and so does one
// whose state cannot be read: deleting it would lose what the user wrote.
QCoro::Task<> SyncCoordinator::deleteLocalByItemId(LifetimeGuard::Watch alive, SyncCoordinator* self, QString itemId)
{
    if (!alive)
        co_return;
    const std::optional<LocalFileMapping> mapping = self->m_deps.mirror.mappingForItem(itemId);
    if (!mapping || !QFileInfo(mapping->localPath).isFile())
        co_return;
    const QString path = mapping->localPath;
    // Starts as true so that a failed read ends in the branch that keeps the file.
    bool edited = true;
    try {
        edited = co_await self->m_deps.cache.hasUnsyncedLocalEdits(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "etat des modifications locales illisible, copie conservee:" << path << error.what();
    }
    if (!alive)
        co_return;
    if (edited) {
        qCInfo(lcLocalSync) << "modifications locales en attente, copie conservee:" << path;
        co_await self->m_deps.cache.recordDeleteConflict(itemId);
        co_return;
    }
    // The disk may have changed while the cache was being asked, so the file is looked at again
    // just before its removal.
    if (!QFileInfo(path).isFile() || !self->m_deps.mirror.mayRemoveLocal(path))
        co_return;
    if (!QFile::remove(path)) {
        qCWarning(lcLocalSync) << "copie locale non supprimee:" << path;
        co_return;
    }
    Q_EMIT self->localCopyDeleted(path);
}

} // namespace korvane

#include "moc_sync_coordinator.cpp"

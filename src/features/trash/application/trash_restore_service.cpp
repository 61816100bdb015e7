/*
 * Restores items in two phases: first each item is asked back from the service and rewritten in
 * the local cache, then the restored ids are grouped by drive and broadcast. Listeners that read
 * the cache on the event therefore find the items already there. If nothing was restored, no event
 * is sent.
 */
#include "features/trash/application/trash_restore_service.h"

#include "data_engine/local_drive_repository.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/trash/data/trash_remote_datasource.h"

#include <QHash>
#include <QSet>
#include <exception>
#include <optional>

namespace korvane {

TrashRestoreService::TrashRestoreService(
    TrashRemoteDatasource& remote, LocalDriveRepository& local, DeletionBroadcaster& deletions)
    : m_remote(remote)
    , m_local(local)
    , m_deletions(deletions)
{
}

QCoro::Task<TrashRestoreOutcome> TrashRestoreService::restoreAll(
    QList<DriveItem> items, BeforeBroadcast onBeforeBroadcast)
{
    TrashRestoreOutcome outcome;
    for (const DriveItem& item : items) {
        std::optional<Failure> failure;
        try {
            DriveItem restored = co_await restoreOne(item);
            outcome.restored.append(std::move(restored));
            continue;
        } catch (const Failure& caught) {
            failure = caught;
        } catch (const std::exception& caught) {
            failure = UnknownFailure(QString::fromUtf8(caught.what()));
        }
        outcome.failures.append({ item, *failure });
    }
    QList<QString> driveOrder;
    // A QHash keeps no insertion order, so driveOrder remembers when each drive first appeared:
    // items from drives B, A and B give one event for B, then one for A.
    QHash<QString, QSet<QString>> idsByDrive;
    for (const DriveItem& restored : outcome.restored) {
        if (!idsByDrive.contains(restored.driveId))
            driveOrder.append(restored.driveId);
        idsByDrive[restored.driveId].insert(restored.id);
    }
    for (const QString& driveId : driveOrder) {
        const DeletionEvent event { driveId, idsByDrive.value(driveId), DeletionOperation::Restored };
        if (onBeforeBroadcast)
            onBeforeBroadcast(event);
        m_deletions.emitEvent(event);
    }
    co_return outcome;
}

QCoro::Task<DriveItem> TrashRestoreService::restoreOne(DriveItem item)
{
    DriveItem restored = co_await m_remote.restore(item.driveId, item.id);
    // The event goes to the drive the item was asked from when the answer names none.
    if (restored.driveId.isEmpty())
        restored.driveId = item.driveId;
    // Replaces the cached entry under the id the service answered with, which is also the id that
    // goes into the event.
    co_await m_local.deleteItem(restored.id);
    co_await m_local.upsertItem(restored);
    co_return restored;
}

} // namespace korvane

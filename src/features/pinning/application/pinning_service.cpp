/*
 * Carries out pinning in steps that wait for one another: the pin is stored, the downloads are
 * queued, then the drive's list of pins is sent to the service. Folders go through the hydrator,
 * while single files go directly to the enqueuer. Reads and live queries are handed on to the pin
 * store.
 */
#include "features/pinning/application/pinning_service.h"

#include "data_engine/cached_file_store.h"
#include "data_engine/download_enqueuer.h"
#include "features/pinning/application/folder_hydrator.h"
#include "features/pinning/application/pinning_log.h"
#include "features/sync/data/selective_sync_remote_datasource.h"

namespace korvane {

PinningService::PinningService(AppDatabase& database, const Clock& clock, DownloadEnqueuer& enqueuer,
    FolderHydrator& hydrator, SelectiveSyncRemoteDatasource& selectiveSync, DeviceIdSource deviceId)
    : m_pins(database, clock)
    , m_cache(std::make_unique<CachedFileStore>(database, clock))
    , m_enqueuer(enqueuer)
    , m_hydrator(hydrator)
    , m_selectiveSync(selectiveSync)
    , m_deviceId(std::move(deviceId))
{
}

PinningService::~PinningService() = default;

QCoro::Task<> PinningService::pin(DriveItem item)
{
    // Stored before anything is queued: an error from the hydrator or the enqueuer leaves the pin
    // in place and skips the push below.
    co_await m_pins.pin(item.id, item.driveId, item.isFolder());
    if (item.isFolder()) {
        const int queued = co_await m_hydrator.hydrateFolder(item.driveId, item.id);
        qCDebug(lcPinning) << "dossier epingle, fichiers mis en file:" << queued;
    } else {
        DownloadRequest request {
            .driveId = item.driveId, .itemId = item.id, .fileName = item.name, .totalBytes = item.size
        };
        const QString taskId = co_await m_enqueuer.enqueue(std::move(request));
        Q_UNUSED(taskId);
        co_await m_cache->setPinned(item.id, true);
    }
    co_await pushSelectiveSyncBestEffort(item.driveId);
}

QCoro::Task<> PinningService::unpin(QString itemId)
{
    // The caller knows just the item id, while the push works per drive, so the store returns the
    // drive of the pin it removed; none means there was no pin.
    const std::optional<QString> driveId = co_await m_pins.unpin(itemId);
    if (driveId)
        co_await pushSelectiveSyncBestEffort(*driveId);
}

QCoro::Task<bool> PinningService::isPinned(QString itemId)
{
    return m_pins.isPinned(std::move(itemId));
}

std::unique_ptr<LiveQuery<std::vector<PinnedItemRow>>> PinningService::watchPinned()
{
    return m_pins.watchPinned();
}

std::unique_ptr<LiveQuery<std::vector<PinnedItemDetail>>> PinningService::watchPinnedDetailed()
{
    return m_pins.watchPinnedDetailed();
}

QCoro::Task<> PinningService::pushSelectiveSyncBestEffort(QString driveId)
{
    try {
        // The list is read back from the store, so a push carries the drive's whole current
        // selection: unpinning one of three items sends the two that remain.
        const QStringList itemIds = co_await m_pins.pinnedItemIds(driveId);
        // Nothing is sent for a drive without pins: the service keeps its last list.
        if (itemIds.isEmpty())
            co_return;
        const QString deviceId = co_await m_deviceId();
        co_await m_selectiveSync.setSelectiveSync(deviceId, driveId, itemIds);
    } catch (const std::exception& error) {
        // Reading the pins, getting the device id and sending can each end up here; the pin change
        // is already stored, so the caller still completes normally.
        qCInfo(lcPinning) << "liste hors ligne non envoyee:" << error.what();
    }
}

} // namespace korvane

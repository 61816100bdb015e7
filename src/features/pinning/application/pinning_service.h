#pragma once

#include "data_engine/live_query.h"
#include "data_engine/pinned_item_detail.h"
#include "data_engine/pinned_item_store.h"
#include "data_engine/table_types.h"
#include "features/files/application/item_pinning.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

class AppDatabase;
class CachedFileStore;
class Clock;
class DownloadEnqueuer;
class FolderHydrator;
class SelectiveSyncRemoteDatasource;

// Keeps files and folders on this device: records the pin, queues the downloads that
// make the item available offline (every file below a folder), and tells the service
// which items of the drive this device keeps. The push of that list is best effort.
class PinningService final : public ItemPinning {
public:
    // The installation's device id (DeviceIdProvider::get).
    using DeviceIdSource = std::function<QCoro::Task<QString>()>;

    PinningService(AppDatabase& database, const Clock& clock, DownloadEnqueuer& enqueuer, FolderHydrator& hydrator,
        SelectiveSyncRemoteDatasource& selectiveSync, DeviceIdSource deviceId);
    ~PinningService() override;

    // Completes once the pin is stored, the downloads queued (a folder's walk done) and
    // the selection push tried. Database and queueing errors reach the caller.
    QCoro::Task<> pin(DriveItem item) override;
    // Completes once the pin is gone (the cached copies stay) and the selection push of
    // its drive tried; an id that is not pinned changes nothing and sends nothing.
    QCoro::Task<> unpin(QString itemId) override;
    QCoro::Task<bool> isPinned(QString itemId) override;
    // Every pin, newest first, followed live.
    std::unique_ptr<LiveQuery<std::vector<PinnedItemRow>>> watchPinned();
    // The same with each item's name from the cached tree (none when it is not there).
    std::unique_ptr<LiveQuery<std::vector<PinnedItemDetail>>> watchPinnedDetailed();

private:
    QCoro::Task<> pushSelectiveSyncBestEffort(QString driveId);

    PinnedItemStore m_pins;
    std::unique_ptr<CachedFileStore> m_cache;
    DownloadEnqueuer& m_enqueuer;
    FolderHydrator& m_hydrator;
    SelectiveSyncRemoteDatasource& m_selectiveSync;
    DeviceIdSource m_deviceId;
};

} // namespace korvane

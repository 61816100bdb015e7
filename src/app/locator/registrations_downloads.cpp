/*
 * Registers the download chain and what pinning and on-demand files build on it. The
 * DownloadManager sits at the bottom, the enqueuer wraps it, the folder hydrator uses the
 * enqueuer, and the pinning service uses both. Dependencies point one way only, which keeps
 * resolving them free of cycles. The coroutines at the top adapt stores and providers to the
 * callbacks that the pinning service and the resolvers take.
 */
#include "app/locator/registrations.h"
#include "core/common/clock.h"
#include "core/device/device_id_provider.h"
#include "core/locator/service_locator.h"
#include "data_engine/app_database.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/download/application/backoff_delay.h"
#include "features/download/application/download_manager.h"
#include "features/download/application/download_queue_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files_on_demand/application/on_demand_mirror_resolvers.h"
#include "features/pinning/application/download_manager_enqueuer.h"
#include "features/pinning/application/folder_hydrator.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/pinning/application/pinning_service.h"
#include "features/sync/data/selective_sync_remote_datasource.h"
#include "features/transfer_policy/domain/prefetch_planner.h"
#include "features/transfer_policy/domain/token_bucket.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "services/network/http_client.h"

namespace korvane::locator {

namespace {

// A free coroutine, not a coroutine lambda: parameters are copied into the coroutine's frame,
// while a lambda's captures stay in the closure and would dangle if that went away during a
// suspension. The provider itself must live until the task ends.
QCoro::Task<QString> deviceIdOf(DeviceIdProvider* provider)
{
    const QString id = co_await provider->get();
    co_return id;
}

// The strings are taken by value so that they survive suspension whatever the caller does with its
// own. A path without a journal row gives nullopt, otherwise the row's item id is returned.
QCoro::Task<std::optional<QString>> journalItemId(LocalMirrorJournalStore* journal, QString driveId, QString path)
{
    const std::optional<LocalMirrorRow> row = co_await journal->byPath(std::move(driveId), std::move(path));
    co_return row ? std::optional<QString>(row->itemId) : std::nullopt;
}

QCoro::Task<std::optional<DriveItem>> cachedTreeItem(LocalDriveRepository* items, QString itemId)
{
    const std::optional<DriveItem> item = co_await items->cachedItem(std::move(itemId));
    co_return item;
}

} // namespace

void registerDownloadsAndPinning(ServiceLocator& locator)
{
    locator.registerLazySingleton<TokenBucket>([](ServiceLocator&) { return std::make_shared<TokenBucket>(); });
    // Built at once, since it needs nothing from the locator.
    locator.registerEager(std::make_shared<PrefetchPlanner>());
    // Registered under the interface, so the manager below depends on BackoffDelay and not on the
    // timer version.
    locator.registerLazySingleton<BackoffDelay>([](ServiceLocator&) { return std::make_shared<TimerBackoffDelay>(); });
    locator.registerLazySingleton<DownloadManager>([](ServiceLocator& l) {
        // The cache folder is derived from PlatformPaths when the manager is built and passed in
        // once.
        return std::make_shared<DownloadManager>(l.get<AppDatabase>(), l.get<HttpClient>(), l.get<TokenBucket>(),
            l.get<Clock>(), DownloadManager::defaultCacheFolder(l.get<PlatformPaths>()), l.get<BackoffDelay>());
    });
    // The downloads the transfers panel lists; made with the root view, so that it sees
    // every task of the session.
    locator.registerLazySingleton<DownloadQueueCubit>(
        [](ServiceLocator& l) { return std::make_shared<DownloadQueueCubit>(l.get<DownloadManager>()); });
    locator.registerLazySingleton<DownloadEnqueuer>(
        [](ServiceLocator& l) { return std::make_shared<DownloadManagerEnqueuer>(l.get<DownloadManager>()); });
    locator.registerLazySingleton<FolderHydrator>([](ServiceLocator& l) {
        return std::make_shared<FolderHydrator>(
            l.get<DriveTreeStore>(), l.get<HydrationStateStore>(), l.get<DownloadEnqueuer>());
    });
    locator.registerLazySingleton<SelectiveSyncRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<SelectiveSyncRemoteDatasource>(l.get<HttpClient>()); });
    // The device id provider comes with the network services.
    locator.registerLazySingleton<PinningService>([](ServiceLocator& l) {
        DeviceIdProvider* deviceIds = &l.get<DeviceIdProvider>();
        // The device id is passed as a function returning a task, because obtaining it is
        // asynchronous and a builder cannot await.
        return std::make_shared<PinningService>(l.get<AppDatabase>(), l.get<Clock>(), l.get<DownloadEnqueuer>(),
            l.get<FolderHydrator>(), l.get<SelectiveSyncRemoteDatasource>(),
            [deviceIds] { return deviceIdOf(deviceIds); });
    });
    // An alias for the PinningService singleton: callers of either type work on the same object.
    locator.registerLazySingleton<ItemPinning>(
        [](ServiceLocator& l) -> std::shared_ptr<ItemPinning> { return l.shared<PinningService>(); });
    locator.registerLazySingleton<PinnedItemsCubit>(
        [](ServiceLocator& l) { return std::make_shared<PinnedItemsCubit>(l.get<PinningService>()); });
    locator.registerLazySingleton<OnDemandMirrorResolvers>([](ServiceLocator& l) {
        // The resolvers' callbacks keep these three bare pointers, so the objects must outlive the
        // resolvers and any task still running.
        ActiveDriveCubit* activeDrive = &l.get<ActiveDriveCubit>();
        LocalMirrorJournalStore* journal = &l.get<LocalMirrorJournalStore>();
        LocalDriveRepository* items = &l.get<LocalDriveRepository>();
        OnDemandMirrorResolvers::ActiveDriveId activeDriveId = [activeDrive]() -> std::optional<QString> {
            // Read at each call, so the answer follows a switch of drive. In any state other than
            // ActiveDriveLoaded the pointer is null and the result is nullopt.
            const auto* loaded = activeDrive->as<ActiveDriveLoaded>();
            return loaded ? std::optional<QString>(loaded->drive.id) : std::nullopt;
        };
        return std::make_shared<OnDemandMirrorResolvers>(
            std::move(activeDriveId),
            [journal](QString driveId, QString path) { return journalItemId(journal, driveId, path); },
            [items](QString itemId) { return cachedTreeItem(items, itemId); }, l.get<DownloadEnqueuer>(),
            l.get<DownloadManager>());
    });
}

} // namespace korvane::locator

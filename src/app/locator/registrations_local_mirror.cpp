// The local mirror's registrations: the sync folder, its engine and the revealer of items on disk.
#include "app/locator/registrations.h"

#include "app/root/local_sync_account_binder.h"
#include "app/root/upload_queue_mirror_sink.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "core/local_sync/local_sync_engine.h"
#include "core/local_sync/sync_folder_locations.h"
#include "core/locator/service_locator.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/download/application/download_manager.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/item_revealer.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files_on_demand/application/files_on_demand_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/data/shell_share_resolver.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "platform_adapter/process_runner.h"
#include "services/explorer/linux_file_manager_service.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"

#include <QObject>
#include <memory>
#include <optional>
#include <utility>

namespace korvane::locator {

namespace {

// A cached copy counts only when it holds the item's current content.
QCoro::Task<std::optional<QString>> readyCachedCopy(ServiceLocator* locator, DriveItem item)
{
    // The test runs at each call and not when the revealer is built, so a locator without a
    // DownloadManager gives nullopt here instead of a lookup of an unregistered type.
    if (!locator->isRegistered<DownloadManager>())
        co_return std::nullopt;
    // The item is a by-value parameter and so lives in the coroutine frame: its id and hash stay
    // valid while the lookup is awaited, even once the caller's item is gone.
    const std::optional<QString> path = co_await locator->get<DownloadManager>().cachedPath(item.id, item.contentHash);
    co_return path;
}

// A free coroutine keeps its parameters in its own frame, where a capturing coroutine lambda would
// lose its captures with the closure. Only the pointer to the folder service is copied, so that
// service must live until the task ends.
QCoro::Task<bool> revealInFileManager(LocalFolderService* folders, QString path)
{
    const bool shown = co_await folders->revealInExplorer(std::move(path));
    co_return shown;
}

} // namespace

void registerLocalMirror(ServiceLocator& locator)
{
    locator.registerLazySingleton<LocalFolderService>([](ServiceLocator& l) {
        // Only the Linux file manager service may be absent, in which case its pointer is null.
        // The other services are fetched without a test and must be registered before the first
        // lookup of LocalFolderService.
        return std::make_shared<LocalFolderService>(LocalFolderService::Services {
            .preferences = l.get<Preferences>(),
            .paths = l.get<PlatformPaths>(),
            .environment = l.get<Environment>(),
            .processes = l.get<ProcessRunner>(),
            .shellNamespace = l.get<WindowsShellNamespaceService>(),
            .contextMenu = l.get<WindowsContextMenuService>(),
            .rules = PathRules::native(),
            .fileManagers = l.isRegistered<LinuxFileManagerService>() ? &l.get<LinuxFileManagerService>() : nullptr,
        });
    });
    locator.registerLazySingleton<ShellShareResolver>([](ServiceLocator& l) {
        // The resolver gets a callback and not a path: currentPath() is read at each call, so a
        // sync folder chosen later is seen without building the resolver again. The captured
        // pointer requires the folder service to outlive the resolver.
        LocalFolderService* folders = &l.get<LocalFolderService>();
        return std::make_shared<ShellShareResolver>(
            PathRules::native(), [folders] { return folders->currentPath(); },
            l.get<PlatformPaths>().applicationSupportDir());
    });
    // This is the outgoing half of a loop: the engine gets the sink as its uploads dependency, and
    // the results come back through the signals of the same UploadQueueCubit, connected below.
    locator.registerLazySingleton<UploadQueueMirrorSink>(
        [](ServiceLocator& l) { return std::make_shared<UploadQueueMirrorSink>(l.get<UploadQueueCubit>()); });
    locator.registerLazySingleton<RealLocalSyncEngine>([](ServiceLocator& l) {
        const QString mappingDir = l.get<PlatformPaths>().applicationSupportDir();
        // The directory is captured by value because the engine keeps this factory after the
        // builder has returned. Each call makes a store for one drive id and gives the caller
        // ownership of it; two drives get two stores over the same directory.
        RealLocalSyncEngine::MappingStoreFactory stores
            = [mappingDir](const QString& driveId) { return std::make_unique<MappingStore>(mappingDir, driveId); };
        auto engine = std::make_shared<RealLocalSyncEngine>(RealLocalSyncEngine::Dependencies {
            .folders = l.get<LocalFolderService>(),
            .activeDrive = l.get<ActiveDriveCubit>(),
            .remote = l.get<FilesRemoteDatasource>(),
            .journal = l.get<LocalMirrorJournalStore>(),
            .cache = l.get<LocalDriveRepository>(),
            .mappingStores = std::move(stores),
            .rules = PathRules::native(),
            .clock = l.get<Clock>(),
            .uploads = &l.get<UploadQueueMirrorSink>(),
            .holdDirectory = mappingDir,
        });
        // Uploads finished anywhere in the application reach the mirror; it ignores them
        // while stopped.
        RealLocalSyncEngine* mirror = engine.get();
        // The slot captures a raw pointer because a captured shared_ptr would keep the engine
        // alive for as long as the connection exists. With the engine as context object, Qt drops
        // the connection when the engine is destroyed. Uploads that finish before the engine is
        // first built are not delivered to it.
        QObject::connect(&l.get<UploadQueueCubit>(), &UploadQueueCubit::completed, mirror,
            [mirror](const UploadCompletion& completion) {
                // A slot cannot await, so the task is started detached. The item id passed here is
                // what tells a success from the failure reported below.
                fireAndForget(mirror->handleUploadCompletion(
                                  completion.driveId, completion.parentId, completion.localPath, completion.itemId),
                    QStringLiteral("envoi termine pour le miroir"));
            });
        // A failed upload of the sync folder is no longer under way: the pull that
        // follows sends it again, a few times at most.
        QObject::connect(&l.get<UploadQueueCubit>(), &UploadQueueCubit::gaveUp, mirror,
            [mirror](const UploadCompletion& task) {
                // Failures use the same entry point as successes, with nullopt in place of the
                // item id and the refusal added.
                fireAndForget(mirror->handleUploadCompletion(
                                  task.driveId, task.parentId, task.localPath, std::nullopt, task.refusal),
                    QStringLiteral("envoi en echec pour le miroir"));
            });
        // Both connections exist before the engine is handed out, so whoever looks it up first
        // gets one that already hears the upload queue.
        return engine;
    });
    locator.registerLazySingleton<SyncAccountBinder>([](ServiceLocator& l) {
        // Building the binder also builds the engine if nothing has done so yet, and with it the
        // upload connections above.
        return std::make_shared<LocalSyncAccountBinder>(
            l.get<LocalFolderService>(), l.get<RealLocalSyncEngine>(), l.get<FilesOnDemandService>());
    });
    locator.registerLazySingleton<ItemRevealer>([](ServiceLocator& l) {
        // The engine and the folder service are resolved now and captured as pointers, while the
        // locator itself is kept for the cached copy, whose DownloadManager is looked up only when
        // a reveal asks for it. All three must outlive the revealer.
        RealLocalSyncEngine* mirror = &l.get<RealLocalSyncEngine>();
        LocalFolderService* folders = &l.get<LocalFolderService>();
        ServiceLocator* services = &l;
        return std::make_shared<ItemRevealer>(ItemRevealer::Sources {
            .mirroredPath = [mirror](const QString& itemId) { return mirror->existingPathForItem(itemId); },
            .readyCopy = [services](DriveItem item) { return readyCachedCopy(services, std::move(item)); },
            .revealInFileManager = [folders](QString path) { return revealInFileManager(folders, std::move(path)); },
        });
    });
    // The same objects under the narrow interfaces the maintenance services look up.
    locator.registerLazySingleton<LocalSyncEngine>(
        [](ServiceLocator& l) -> std::shared_ptr<LocalSyncEngine> { return l.shared<RealLocalSyncEngine>(); });
    // shared() gives co-ownership of the LocalFolderService already registered. Building another
    // one here would leave the two lookups with separate objects and separate state.
    locator.registerLazySingleton<SyncFolderLocations>(
        [](ServiceLocator& l) -> std::shared_ptr<SyncFolderLocations> { return l.shared<LocalFolderService>(); });
}

} // namespace korvane::locator

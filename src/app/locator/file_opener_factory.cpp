/*
 * Assembles a FileOpener from the services registered at the moment of the call. OpenerDownloads
 * is required; the sync engine, write-back tracker, local drive repository and remote datasource
 * are each tested first and left out when absent. The lookup and the pointers handed over lead
 * back to the locator's own objects, which must therefore outlive the opener.
 */
#include "app/locator/file_opener_factory.h"

#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "features/opener/application/file_opener.h"
#include "features/opener/application/opener_downloads.h"
#include "features/opener/presentation/system_file_launcher.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/domain/local_file_mapping.h"
#include "platform_adapter/network_reachability_monitor.h"

#include <optional>

namespace korvane::locator {

std::shared_ptr<FileOpener> makeFileOpener(ServiceLocator& locator)
{
    // Stays an empty function when no engine is registered, so the opener must test it before
    // calling.
    FileOpener::SyncFolderLookup syncFolder;
    if (locator.isRegistered<RealLocalSyncEngine>()) {
        RealLocalSyncEngine* mirror = &locator.get<RealLocalSyncEngine>();
        syncFolder = [mirror](const QString& itemId) -> std::optional<QString> {
            const std::optional<LocalFileMapping> mapping = mirror->mappingForItem(itemId);
            // An unmapped item gives nullopt, not an empty path.
            return mapping ? std::optional<QString>(mapping->localPath) : std::nullopt;
        };
    }
    CacheWriteBackTracker* tracker
        = locator.isRegistered<CacheWriteBackTracker>() ? &locator.get<CacheWriteBackTracker>() : nullptr;
    LocalDriveRepository* knownItems
        = locator.isRegistered<LocalDriveRepository>() ? &locator.get<LocalDriveRepository>() : nullptr;
    auto opener = std::make_shared<FileOpener>(
        locator.get<OpenerDownloads>(), std::move(syncFolder), knownItems, tracker, &SystemFileLauncher::open);
    if (locator.isRegistered<FilesRemoteDatasource>()) {
        const NetworkReachabilityMonitor* reachability
            = locator.isRegistered<NetworkReachabilityMonitor>() ? &locator.get<NetworkReachabilityMonitor>() : nullptr;
        // Set only when there is a remote datasource; reachability may still be null here, Clock
        // may not be absent.
        opener->setServiceItemLookup(
            FileOpener::askingService(locator.get<FilesRemoteDatasource>(), locator.get<Clock>(), reachability));
    }
    return opener;
}

} // namespace korvane::locator

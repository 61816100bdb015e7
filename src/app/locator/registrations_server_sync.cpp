#include "app/locator/registrations.h"
#include "app/root/app_files_status_feed.h"
#include "app/root/conflicts_count_badge.h"
#include "app/root/sync_status_cubit_source.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "services/network/http_client.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/local_drive_repository.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/sync_journal_store.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/quota/application/shown_quota_cubit.h"
#include "features/sync/application/conflicts_count_cubit.h"
#include "features/sync/application/delta_sync_service.h"
#include "features/sync/application/engine_sync_mirror.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_coordinator.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/conflict_resolver.h"
#include "features/sync/data/delta_sync_remote_datasource.h"
#include "features/sync/data/qt_connectivity_monitor.h"
#include "features/sync/data/sse_sync_client.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "platform_adapter/deferred_start_gate.h"
#include "shared_models/files_repository.h"

#include <QCoroTask>

namespace korvane::locator {

namespace {

// A plain function, not a capturing coroutine lambda: the tracker outlives every cycle.
QCoro::Task<> captureOpenedEdits(CacheWriteBackTracker* tracker)
{
    const int queued = co_await tracker->captureEdits();
    Q_UNUSED(queued)
}

} // namespace

void registerServerSync(ServiceLocator& locator)
{
    locator.registerLazySingleton<DeltaSyncRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<DeltaSyncRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<RemoteSnapshotStore>(
        [](ServiceLocator& l) { return std::make_shared<RemoteSnapshotStore>(l.get<AppDatabase>(), l.get<Clock>()); });
    locator.registerLazySingleton<ConflictDetector>([](ServiceLocator& l) {
        return std::make_shared<ConflictDetector>(l.get<ConflictRecordStore>(), l.get<Clock>());
    });
    // Nothing looks it up: the conflicts screen resolves through the detector.
    locator.registerLazySingleton<ConflictResolver>([](ServiceLocator& l) {
        return std::make_shared<ConflictResolver>(l.get<SyncJournalStore>(), l.get<Clock>());
    });
    locator.registerLazySingleton<DeltaSyncService>([](ServiceLocator& l) {
        ServiceLocator* services = &l;
        return std::make_shared<DeltaSyncService>(l.get<DeltaSyncRemoteDatasource>(), l.get<DriveTreeStore>(),
            l.get<Clock>(), &l.get<ConflictDetector>(), &l.get<RemoteSnapshotStore>(),
            [services] { return currentUserId(*services); });
    });
    // Follows the count from its creation for the rest of the process.
    locator.registerLazySingleton<ConflictsCountCubit>(
        [](ServiceLocator& l) { return std::make_shared<ConflictsCountCubit>(l.get<ConflictDetector>()); });
    locator.registerLazySingleton<ConflictCountSource>([](ServiceLocator& l) -> std::shared_ptr<ConflictCountSource> {
        return std::make_shared<ConflictsCountBadge>(l.get<ConflictsCountCubit>());
    });
    registerSyncCycle(locator);
}

void registerSyncCycle(ServiceLocator& locator)
{
    locator.registerLazySingleton<SseSyncClient>(
        [](ServiceLocator& l) { return std::make_shared<SseSyncClient>(l.get<HttpClient>(), l.get<Clock>()); });
    locator.registerLazySingleton<OutboxPushService>([](ServiceLocator& l) {
        ServiceLocator* services = &l;
        auto outbox = std::make_shared<OutboxPushService>(l.get<SyncJournalStore>(), l.get<FilesRepository>(),
            l.get<Clock>(), [services] { return currentUserId(*services); });
        // Edits of mirrored files are sent only over the version they were made on, and
        // versions of others that an edit replaced all the same come back as copies.
        if (l.isRegistered<RealLocalSyncEngine>()) {
            outbox->setContentBase(&l.get<RealLocalSyncEngine>());
            outbox->setReplacedVersionSource(&l.get<VersionRemoteDatasource>());
        }
        return outbox;
    });
    locator.registerLazySingleton<SyncMirror>([](ServiceLocator& l) -> std::shared_ptr<SyncMirror> {
        return std::make_shared<EngineSyncMirror>(l.get<RealLocalSyncEngine>());
    });
    // Follows the deletion events from its creation for the rest of the process.
    locator.registerLazySingleton<SyncCoordinator>([](ServiceLocator& l) {
        auto coordinator = std::make_shared<SyncCoordinator>(SyncCoordinator::Dependencies {
            .outbox = l.get<OutboxPushService>(),
            .delta = l.get<DeltaSyncService>(),
            .deletions = l.get<DeletionBroadcaster>(),
            .mirror = l.get<SyncMirror>(),
            .cache = l.get<LocalDriveRepository>(),
            .captureEdits = l.isRegistered<CacheWriteBackTracker>()
                ? SyncCoordinator::EditCapture([tracker = &l.get<CacheWriteBackTracker>()] { return captureOpenedEdits(tracker); })
                : SyncCoordinator::EditCapture(),
        });
        // A copy removed after its item left the service (a deletion made in the
        // browser) is never held by the mirror as a mass deletion of the user's.
        if (l.isRegistered<RealLocalSyncEngine>()) {
            RealLocalSyncEngine* engine = &l.get<RealLocalSyncEngine>();
            QObject::connect(coordinator.get(), &SyncCoordinator::localCopyDeleted, engine,
                &RealLocalSyncEngine::localCopyDeletedForService);
        }
        return coordinator;
    });
    locator.registerLazySingleton<ConnectivityMonitor>([](ServiceLocator& l) -> std::shared_ptr<ConnectivityMonitor> {
        if (l.isRegistered<DeferredStartGate>())
            return std::make_shared<QtConnectivityMonitor>(l.get<DeferredStartGate>());
        return std::make_shared<QtConnectivityMonitor>();
    });
    locator.registerLazySingleton<SyncStatusCubit>([](ServiceLocator& l) {
        auto status = std::make_shared<SyncStatusCubit>(SyncStatusCubit::Dependencies {
            .coordinator = l.get<SyncCoordinator>(),
            .mirror = l.get<SyncMirror>(),
            .changes = l.get<SseSyncClient>(),
            .clock = l.get<Clock>(),
            .connectivity = &l.get<ConnectivityMonitor>(),
        });
        // The mirror's failures are shown with the sync status.
        if (l.isRegistered<RealLocalSyncEngine>()) {
            RealLocalSyncEngine* engine = &l.get<RealLocalSyncEngine>();
            QObject::connect(engine, &RealLocalSyncEngine::statusChanged, status.get(),
                &SyncStatusCubit::mirrorStatusChanged);
            // The engine owns the pause; the status shows it to the tray, the rail, the
            // status bar and the banners.
            QObject::connect(engine, &RealLocalSyncEngine::pauseStateChanged, status.get(),
                &SyncStatusCubit::mirrorPauseChanged);
            status->mirrorPauseChanged(engine->pauseState());
        }
        return status;
    });
    // The Explorer status file is written again after each idle or error state.
    locator.registerLazySingleton<SyncStatusSource>([](ServiceLocator& l) -> std::shared_ptr<SyncStatusSource> {
        return std::make_shared<SyncStatusCubitSource>(l.get<SyncStatusCubit>());
    });
    // The browser status bar's sync state, pinned count and quota.
    locator.registerLazySingleton<FilesStatusFeed>([](ServiceLocator& l) -> std::shared_ptr<FilesStatusFeed> {
        PinnedItemsCubit* pins = l.isRegistered<PinnedItemsCubit>() ? &l.get<PinnedItemsCubit>() : nullptr;
        ShownQuotaCubit* quota = l.isRegistered<ShownQuotaCubit>() ? &l.get<ShownQuotaCubit>() : nullptr;
        return std::make_shared<AppFilesStatusFeed>(&l.get<SyncStatusCubit>(), pins, quota);
    });
}

} // namespace korvane::locator

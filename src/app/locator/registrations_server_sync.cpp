#include "app/locator/registrations.h"
#include "app/root/conflicts_count_badge.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "core/network/http_client.h"
#include "data_engine/app_database.h"
#include "features/sync/application/conflicts_count_cubit.h"
#include "features/sync/application/delta_sync_service.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/delta_sync_remote_datasource.h"
#include "features/sync/data/remote_snapshot_store.h"

namespace korvane::locator {

void registerServerSync(ServiceLocator& locator)
{
    locator.registerLazySingleton<DeltaSyncRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<DeltaSyncRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<RemoteSnapshotStore>(
        [](ServiceLocator& l) { return std::make_shared<RemoteSnapshotStore>(l.get<AppDatabase>(), l.get<Clock>()); });
    locator.registerLazySingleton<ConflictDetector>(
        [](ServiceLocator& l) { return std::make_shared<ConflictDetector>(l.get<AppDatabase>(), l.get<Clock>()); });
    locator.registerLazySingleton<DeltaSyncService>([](ServiceLocator& l) {
        ServiceLocator* services = &l;
        return std::make_shared<DeltaSyncService>(l.get<DeltaSyncRemoteDatasource>(), l.get<AppDatabase>(),
            l.get<Clock>(), &l.get<ConflictDetector>(), &l.get<RemoteSnapshotStore>(),
            [services] { return currentUserId(*services); });
    });
    // Follows the count from its creation for the rest of the process.
    locator.registerLazySingleton<ConflictsCountCubit>(
        [](ServiceLocator& l) { return std::make_shared<ConflictsCountCubit>(l.get<ConflictDetector>()); });
    locator.registerLazySingleton<ConflictCountSource>([](ServiceLocator& l) -> std::shared_ptr<ConflictCountSource> {
        return std::make_shared<ConflictsCountBadge>(l.get<ConflictsCountCubit>());
    });
}

} // namespace korvane::locator

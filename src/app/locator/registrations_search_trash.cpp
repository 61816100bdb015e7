/*
 * Registers what search and trash run on. The data sources, the search history and the restore
 * service are shared instances built at first use, while the two cubits are built for each lookup
 * on top of them. Both cubits and the restore service take the DeletionBroadcaster, which ties
 * them to the same deletion events.
 */
#include "app/locator/registrations.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/search/application/search_cubit.h"
#include "features/search/data/search_history_store.h"
#include "features/search/data/search_remote_datasource.h"
#include "features/trash/application/trash_cubit.h"
#include "features/trash/application/trash_restore_service.h"
#include "features/trash/data/trash_remote_datasource.h"
#include "platform_adapter/preferences.h"
#include "services/network/http_client.h"

namespace korvane::locator {

void registerSearchAndTrash(ServiceLocator& locator)
{
    locator.registerLazySingleton<SearchRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<SearchRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerLazySingleton<SearchHistoryStore>(
        [](ServiceLocator& l) { return std::make_shared<SearchHistoryStore>(l.get<Preferences>()); });
    // A factory returning unique_ptr: each lookup gives a new cubit that the caller owns, so one
    // search does not inherit the state of another.
    locator.registerFactory<SearchCubit>([](ServiceLocator& l) {
        return std::make_unique<SearchCubit>(l.get<SearchRemoteDatasource>(), l.get<DeletionBroadcaster>());
    });
    locator.registerLazySingleton<TrashRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<TrashRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerLazySingleton<TrashRestoreService>([](ServiceLocator& l) {
        return std::make_shared<TrashRestoreService>(
            l.get<TrashRemoteDatasource>(), l.get<LocalDriveRepository>(), l.get<DeletionBroadcaster>());
    });
    // Also new for each caller, yet the restore service it receives is the shared one, so that
    // service outlives any single trash cubit.
    locator.registerFactory<TrashCubit>([](ServiceLocator& l) {
        return std::make_unique<TrashCubit>(l.get<TrashRemoteDatasource>(), l.get<DeletionBroadcaster>(),
            l.get<LocalDriveRepository>(), l.get<TrashRestoreService>());
    });
}

} // namespace korvane::locator

/*
 * Walks a selection item by item and publishes the weakest right found. Each right comes from the
 * shared cache or else from the service, whose answer goes into the cache for later readers. The
 * walk ends early on an error, a refusal or an item without a right.
 */
#include "features/files/application/selection_permission_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/application/resolved_permission_reader.h"
#include "features/files/data/files_log.h"
#include "features/files/domain/permission_rules.h"
#include "shared_models/failure.h"

namespace korvane {

SelectionPermissionCubit::SelectionPermissionCubit(
    HttpClient& client, PermissionCacheService& cache, const Clock& clock, QObject* parent)
    : StateHolder(SelectionPermissionInitial {}, parent)
    , m_client(client)
    , m_cache(cache)
    , m_clock(clock)
{
}

QCoro::Task<> SelectionPermissionCubit::resolveAll(QString driveId, QList<DriveItem> items)
{
    if (items.isEmpty()) {
        publish(SelectionPermissionLoaded {});
        co_return;
    }
    publish(SelectionPermissionLoading {});
    const LifetimeGuard::Watch alive = watch();
    // Local references, so that nothing is read through the cubit after a suspension: it may be
    // gone by then, while the answer still goes to the cache.
    PermissionCacheService& cache = m_cache;
    HttpClient& client = m_client;
    const Clock& clock = m_clock;
    std::optional<SharePermission> weakest;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString itemId = items.at(i).id;
        std::optional<SharePermission> held;
        bool forbidden = false;
        bool failed = false;
        if (std::optional<ItemPermissionLoaded> cached = cache.get(itemId)) {
            held = cached->permission;
        } else {
            try {
                ItemPermissionLoaded loaded = co_await fetchResolvedPermission(client, clock, driveId, itemId);
                cache.put(itemId, loaded);
                held = loaded.permission;
            } catch (const Failure& failure) {
                // A refusal is treated as no right on the item; another failure turns the whole
                // result into an error.
                forbidden = failure.kind() == FailureKind::Forbidden;
                failed = !forbidden;
            } catch (const std::exception& error) {
                qCWarning(lcFiles) << "Permission illisible dans la selection:" << error.what();
                failed = true;
            }
            // Comes after the cache write, so a fetched right is kept even when nobody is left to
            // publish it to.
            if (!alive)
                co_return;
        }
        if (failed) {
            publish(SelectionPermissionError {});
            co_return;
        }
        if (forbidden) {
            publish(SelectionPermissionLoaded {});
            co_return;
        }
        // The first item is taken without comparing, because weakest is still empty then and empty
        // stands for no right. With ranks 3, 1, 2 the walk holds 3, then 1, and keeps 1.
        if (i == 0 || permissionRank(held) < permissionRank(weakest))
            weakest = held;
        if (!weakest) {
            publish(SelectionPermissionLoaded {});
            co_return;
        }
    }
    publish(SelectionPermissionLoaded { weakest });
}

} // namespace korvane

#include "moc_selection_permission_cubit.cpp"

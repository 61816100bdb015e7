/*
 * Finds the right held on one item and publishes it, asking the cache first. A hit is published at
 * once, without a loading state. A miss goes through loading, then a fetch whose result is cached
 * and published. Failures are published but not cached, so the next call asks again.
 */
#include "features/files/application/item_permission_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/application/resolved_permission_reader.h"
#include "features/files/data/files_log.h"
#include "shared_models/failure.h"

namespace korvane {

ItemPermissionCubit::ItemPermissionCubit(
    HttpClient& client, PermissionCacheService& cache, const Clock& clock, QObject* parent)
    : StateHolder(ItemPermissionInitial {}, parent)
    , m_client(client)
    , m_cache(cache)
    , m_clock(clock)
{
}

QCoro::Task<> ItemPermissionCubit::resolve(QString driveId, QString itemId)
{
    if (std::optional<ItemPermissionLoaded> cached = m_cache.get(itemId)) {
        publish(*cached);
        co_return;
    }
    publish(ItemPermissionLoading {});
    // Taken before the wait, during which this holder may be destroyed. The local reference lets
    // the fetched right still reach the cache in that case, without touching a member.
    const LifetimeGuard::Watch alive = watch();
    PermissionCacheService& cache = m_cache;
    std::optional<ItemPermissionError> error;
    ItemPermissionLoaded loaded;
    try {
        loaded = co_await fetchResolvedPermission(m_client, m_clock, driveId, itemId);
        cache.put(itemId, loaded);
    } catch (const Failure& failure) {
        // The client's interceptors already turned the answer into a failure.
        error = ItemPermissionError { failure, failure.kind() == FailureKind::Forbidden };
    } catch (const std::exception& other) {
        // Anything but a Failure is wrapped as an unknown one and not marked forbidden, which
        // FolderCreateRight reads as leave to create.
        qCWarning(lcFiles) << "Permission illisible pour l'element:" << other.what();
        error = ItemPermissionError { UnknownFailure(QString::fromUtf8(other.what())), false };
    }
    // Success and failure both pass here, so neither publishes on a destroyed holder.
    if (!alive)
        co_return;
    if (error)
        publish(*error);
    else
        publish(loaded);
}

} // namespace korvane

#include "moc_item_permission_cubit.cpp"

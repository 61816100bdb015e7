/*
 * Loads the starred items and removes one optimistically. An unstar publishes the shortened list
 * before the request is sent, then either clears the mutating flag or publishes the failure and
 * reloads.
 */
#include "features/collaboration/application/favorites_cubit.h"

#include "features/collaboration/data/favorites_remote_datasource.h"

namespace korvane {

FavoritesCubit::FavoritesCubit(FavoritesRemoteDatasource& remote, QObject* parent)
    : StateHolder<FavoritesState>(FavoritesInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> FavoritesCubit::load()
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(FavoritesLoading {});
    std::optional<Failure> failure;
    try {
        const ListPage<DriveItem> page = co_await m_remote.listStarred();
        // Drops the answer when the cubit is gone or a later load has begun.
        if (!alive || !current)
            co_return;
        publish(FavoritesLoaded { page.items, false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (alive && current)
        publish(FavoritesError { *failure });
}

QCoro::Task<> FavoritesCubit::unstar(DriveItem item)
{
    const auto* loaded = as<FavoritesLoaded>();
    if (!loaded)
        co_return;
    // Built before publishing, because `loaded` points into the state that publish() replaces.
    QList<DriveItem> kept;
    for (const DriveItem& listed : loaded->items) {
        if (listed.id != item.id)
            kept.append(listed);
    }
    const LifetimeGuard::Watch alive = watch();
    publish(FavoritesLoaded { kept, true });
    std::optional<Failure> failure;
    try {
        co_await m_remote.unstar(item.driveId, item.id);
        // After the wait the state is read afresh: only a list still marked as mutating is
        // settled, and a Loading state is left alone.
        if (!alive)
            co_return;
        // A load started meanwhile owns the list now.
        if (const auto* now = as<FavoritesLoaded>(); now && now->mutating)
            publish(FavoritesLoaded { now->items, false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (!alive)
        co_return;
    // Published before load() so that observers get the failure; load() then moves on to Loading
    // at once.
    publish(FavoritesError { *failure });
    co_await load();
}

} // namespace korvane

#include "moc_favorites_cubit.cpp"

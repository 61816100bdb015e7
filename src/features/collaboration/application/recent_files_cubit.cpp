#include "features/collaboration/application/recent_files_cubit.h"

#include "features/collaboration/data/recent_remote_datasource.h"
#include "features/files/application/deletion_broadcaster.h"

namespace korvane {

RecentFilesCubit::RecentFilesCubit(RecentRemoteDatasource& remote, DeletionBroadcaster& deletions, QObject* parent)
    : StateHolder<RecentFilesState>(RecentFilesInitial {}, parent)
    , m_remote(remote)
{
    m_deletionSub = connect(&deletions, &DeletionBroadcaster::events, this, &RecentFilesCubit::prune);
}

RecentFilesCubit::~RecentFilesCubit()
{
    disconnect(m_deletionSub);
}

void RecentFilesCubit::close()
{
    disconnect(m_deletionSub);
    StateHolder<RecentFilesState>::close();
}

QCoro::Task<> RecentFilesCubit::load()
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    m_offset = 0;
    m_loadingMore = false;
    publish(RecentFilesLoading {});
    std::optional<Failure> failure;
    try {
        const ListPage<DriveItem> page = co_await m_remote.loadRecent(0);
        if (!alive || !current)
            co_return;
        m_offset = int(page.items.size());
        publish(RecentFilesLoaded { page.items, hasFurtherPage(page) });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (alive && current)
        publish(RecentFilesError { *failure });
}

QCoro::Task<> RecentFilesCubit::loadMore()
{
    const auto* loaded = as<RecentFilesLoaded>();
    if (!loaded || !loaded->hasMore || m_loadingMore)
        co_return;
    const LifetimeGuard::Watch current = m_loads.watch();
    const LifetimeGuard::Watch alive = watch();
    m_loadingMore = true;
    std::optional<Failure> failure;
    try {
        const ListPage<DriveItem> page = co_await m_remote.loadRecent(m_offset);
        if (!alive || !current)
            co_return;
        m_loadingMore = false;
        m_offset += int(page.items.size());
        // Read again: a deletion may have pruned the list meanwhile.
        const auto* now = as<RecentFilesLoaded>();
        const QList<DriveItem> previous = now ? now->items : QList<DriveItem> {};
        publish(RecentFilesLoaded { previous + page.items, hasFurtherPage(page) });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (!alive || !current)
        co_return;
    m_loadingMore = false;
    publish(RecentFilesError { *failure });
}

void RecentFilesCubit::prune(const DeletionEvent& event)
{
    // A restore never brings an item back here: the next load shows it again.
    if (event.operation == DeletionOperation::Restored)
        return;
    const auto* loaded = as<RecentFilesLoaded>();
    if (!loaded)
        return;
    // Every drive: the event's drive is not compared.
    QList<DriveItem> kept;
    for (const DriveItem& item : loaded->items) {
        if (!event.itemIds.contains(item.id))
            kept.append(item);
    }
    if (kept.size() != loaded->items.size())
        publish(RecentFilesLoaded { kept, loaded->hasMore });
}

} // namespace korvane

#include "moc_recent_files_cubit.cpp"

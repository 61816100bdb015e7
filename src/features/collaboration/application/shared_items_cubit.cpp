#include "features/collaboration/application/shared_items_cubit.h"

#include "features/collaboration/data/shared_with_me_remote_datasource.h"

namespace korvane {

SharedItemsCubit::SharedItemsCubit(SharedWithMeRemoteDatasource& remote, QObject* parent)
    : StateHolder<SharedWithMeState>(SharedWithMeInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> SharedItemsCubit::load()
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    m_page = 0;
    publish(SharedWithMeLoading {});
    std::optional<Failure> failure;
    try {
        const ListPage<SharedItem> page = co_await fetchPage(0);
        if (!alive || !current)
            co_return;
        publish(SharedWithMeLoaded { page.items, hasFurtherPage(page), false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (alive && current)
        publish(SharedWithMeError { *failure });
}

QCoro::Task<> SharedItemsCubit::loadMore()
{
    const auto* loaded = as<SharedWithMeLoaded>();
    if (!loaded || !loaded->hasMore || loaded->loadingMore)
        co_return;
    const SharedWithMeLoaded before = *loaded;
    const LifetimeGuard::Watch current = m_loads.watch();
    const LifetimeGuard::Watch alive = watch();
    publish(before.withLoadingMore(true));
    std::optional<Failure> failure;
    try {
        const int nextPage = m_page + 1;
        const ListPage<SharedItem> page = co_await fetchPage(nextPage);
        if (!alive || !current)
            co_return;
        ++m_page;
        publish(SharedWithMeLoaded { before.items + page.items, hasFurtherPage(page), false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (!alive || !current)
        co_return;
    // The error shows the retry snackbar; the list that was shown stays under it.
    publish(SharedWithMeError { *failure });
    publish(before);
}

SharedWithMeCubit::SharedWithMeCubit(SharedWithMeRemoteDatasource& remote, QObject* parent)
    : SharedItemsCubit(remote, parent)
{
}

QCoro::Task<ListPage<SharedItem>> SharedWithMeCubit::fetchPage(int page)
{
    return m_remote.loadShared(page);
}

SharedByMeCubit::SharedByMeCubit(SharedWithMeRemoteDatasource& remote, QObject* parent)
    : SharedItemsCubit(remote, parent)
{
}

QCoro::Task<ListPage<SharedItem>> SharedByMeCubit::fetchPage(int page)
{
    return m_remote.loadSharedByMe(page);
}

} // namespace korvane

#include "moc_shared_items_cubit.cpp"

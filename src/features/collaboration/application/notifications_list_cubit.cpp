/*
 * Holds the paged notification list and its unread filter, and marks notifications as read. load()
 * replaces the list from page 0, while the paging methods append to it. Marking shows the change
 * at once, then calls the service and rolls back if that reports a Failure. Since the state can
 * change during each wait, the code reads it again afterwards and uses watches to drop answers
 * that a newer load has overtaken.
 */
#include "features/collaboration/application/notifications_list_cubit.h"

#include "core/common/clock.h"
#include "features/collaboration/application/collaboration_log.h"
#include "features/collaboration/data/notifications_remote_datasource.h"

#include <QSet>
#include <algorithm>

namespace korvane {

namespace {

// An answer of the wrong form ends in the error state, never in a spinner left turning.
Failure notificationsFailureOf(const std::exception& error)
{
    qCWarning(lcNotifications) << "Reponse des notifications illisible :" << error.what();
    return UnknownFailure(QString::fromUtf8(error.what()));
}

} // namespace

NotificationsListCubit::NotificationsListCubit(
    NotificationsRemoteDatasource& remote, std::function<void()> onChanged, const Clock& clock, QObject* parent)
    : StateHolder<NotificationsListState>(NotificationsListInitial {}, parent)
    , m_remote(remote)
    , m_onChanged(std::move(onChanged))
    , m_clock(clock)
{
}

bool NotificationsListCubit::currentFilter() const
{
    // Only the loaded state carries the filter; while loading or after an error this answers
    // false.
    const auto* loaded = as<NotificationsListLoaded>();
    return loaded && loaded->unreadOnly;
}

QCoro::Task<> NotificationsListCubit::load(std::optional<bool> unreadOnly)
{
    // Read before Loading is published below, because that state no longer holds the filter.
    const bool filter = unreadOnly.value_or(currentFilter());
    // Renewing ends the watches of earlier loads and page fetches, so when two loads overlap only
    // the later one publishes.
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(NotificationsListLoading {});
    std::optional<Failure> failure;
    try {
        const NotificationsPageResult page = co_await m_remote.list(kPageSize, filter, 0);
        if (!alive || !current)
            co_return;
        // Pages count from 0: of 3 pages, page 0 gives 1 < 3 and more to come, page 2 gives 3 < 3
        // and the end. An empty page also ends the paging.
        const bool more = page.page + 1 < page.totalPages && !page.items.isEmpty();
        publish(NotificationsListLoaded { page.items, more, filter, false, page.page, false });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& error) {
        failure = notificationsFailureOf(error);
    }
    // Reached only through one of the catches, so the failure is set.
    if (alive && current)
        publish(NotificationsListError { *failure });
}

QCoro::Task<> NotificationsListCubit::loadMore()
{
    const auto* loaded = as<NotificationsListLoaded>();
    // After a failed page this does nothing more; retryMore() leaves out the pageFailed test and
    // is the way to ask for that page again.
    if (!loaded || !loaded->hasMore || loaded->loadingMore || loaded->pageFailed)
        co_return;
    co_await fetchNextPage(*loaded);
}

QCoro::Task<> NotificationsListCubit::retryMore()
{
    const auto* loaded = as<NotificationsListLoaded>();
    if (!loaded || !loaded->hasMore || loaded->loadingMore)
        co_return;
    co_await fetchNextPage(*loaded);
}

// Takes its argument by value: callers pass the published state, which the first publish here
// replaces, and the copy is still read after that. It watches the loads without renewing them, so
// a page fetch never cancels a load.
QCoro::Task<> NotificationsListCubit::fetchNextPage(NotificationsListLoaded before)
{
    const LifetimeGuard::Watch current = m_loads.watch();
    const LifetimeGuard::Watch alive = watch();
    const int pageNumber = before.lastPage + 1;
    NotificationsListLoaded loading = before;
    loading.loadingMore = true;
    loading.pageFailed = false;
    publish(loading);
    try {
        const NotificationsPageResult page = co_await m_remote.list(kPageSize, before.unreadOnly, pageNumber);
        const auto* now = alive && current ? as<NotificationsListLoaded>() : nullptr;
        if (!now)
            co_return;
        // Marks made while the page loaded are kept: the page is added to the list shown.
        NotificationsListLoaded next = *now;
        // Items can shift between requests: if the service lists newest first, a new arrival
        // pushes the last item of page 0 onto page 1, where it comes back. Ids already held are
        // skipped, and so are repeats within the page.
        QSet<QString> held;
        for (const AppNotification& item : next.items)
            held.insert(item.id);
        int added = 0;
        for (const AppNotification& item : page.items) {
            if (held.contains(item.id))
                continue;
            held.insert(item.id);
            next.items.append(item);
            ++added;
        }
        // A page that brings nothing new ends the paging: asking on would repeat it.
        next.hasMore = added > 0 && page.page + 1 < page.totalPages;
        next.loadingMore = false;
        next.lastPage = page.page;
        publish(next);
        co_return;
    } catch (const Failure&) {
        qCWarning(lcNotifications).noquote()
            << "Echec chargement page " + QString::number(pageNumber) + " des notifications";
    } catch (const std::exception& error) {
        qCWarning(lcNotifications).noquote()
            << "Echec chargement page " + QString::number(pageNumber) + " des notifications :" << error.what();
    }
    const auto* now = alive && current ? as<NotificationsListLoaded>() : nullptr;
    if (!now)
        co_return;
    // Built from the state shown now, so marks made during the wait survive. lastPage and hasMore
    // stay as they were, which makes a retry ask for the same page number.
    NotificationsListLoaded failed = *now;
    failed.loadingMore = false;
    failed.pageFailed = true;
    publish(failed);
}

QCoro::Task<> NotificationsListCubit::toggleUnreadOnly()
{
    const bool unreadOnly = !currentFilter();
    co_await load(unreadOnly);
}

void NotificationsListCubit::rollBack(const NotificationsListLoaded& optimistic, const NotificationsListLoaded& before)
{
    const auto* now = as<NotificationsListLoaded>();
    // Restores only if nothing else was published since the optimistic state. If a page was
    // appended or another item marked meanwhile, going back to the older copy would wipe that out.
    if (now && *now == optimistic)
        publish(before);
}

QCoro::Task<> NotificationsListCubit::markRead(QString id)
{
    const auto* loaded = as<NotificationsListLoaded>();
    if (!loaded)
        co_return;
    const auto first = std::find_if(
        loaded->items.cbegin(), loaded->items.cend(), [&id](const AppNotification& item) { return item.id == id; });
    // An unknown id or an item already read costs no request and leaves the state alone.
    if (first == loaded->items.cend() || !first->isUnread())
        co_return;
    // Copied before publishing, since the pointer refers to the state about to be replaced; the
    // copy is also what a rollback restores.
    const NotificationsListLoaded before = *loaded;
    NotificationsListLoaded optimistic = before;
    const QDateTime now = m_clock.nowUtc();
    for (AppNotification& item : optimistic.items) {
        if (item.id == id)
            item = item.markedRead(now);
    }
    publish(optimistic);
    const LifetimeGuard::Watch alive = watch();
    try {
        co_await m_remote.markRead(id);
    } catch (const Failure&) {
        qCWarning(lcNotifications).noquote() << "Echec marquage lu (notification " + id + ") — rollback";
        if (alive)
            rollBack(optimistic, before);
        co_return;
    }
    if (alive && m_onChanged)
        m_onChanged();
}

QCoro::Task<> NotificationsListCubit::markAllRead()
{
    const auto* loaded = as<NotificationsListLoaded>();
    if (!loaded || std::none_of(loaded->items.cbegin(), loaded->items.cend(), [](const AppNotification& item) {
            return item.isUnread();
        }))
        co_return;
    const NotificationsListLoaded before = *loaded;
    NotificationsListLoaded optimistic = before;
    // Taken once, so all items marked together get the same read time.
    const QDateTime now = m_clock.nowUtc();
    for (AppNotification& item : optimistic.items)
        item = item.markedRead(now);
    publish(optimistic);
    const LifetimeGuard::Watch alive = watch();
    try {
        const int marked = co_await m_remote.markAllRead();
        Q_UNUSED(marked);
    } catch (const Failure&) {
        qCWarning(lcNotifications) << "Echec marquage global lu — rollback";
        if (alive)
            rollBack(optimistic, before);
        co_return;
    }
    // Runs only after the service has accepted the change, so whoever listens does not react to a
    // mark that was rolled back.
    if (alive && m_onChanged)
        m_onChanged();
}

} // namespace korvane

#include "moc_notifications_list_cubit.cpp"

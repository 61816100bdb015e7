/*
 * Pages through the delivery log of one subscription and asks for deliveries to be sent again. The
 * last subscription and status filter are remembered, so that refreshing, filtering and paging can
 * repeat the query; without a prior load they do nothing. A load starts over at page 1, while
 * loading more appends to the pages already shown. Whether replay is supported is kept outside the
 * state, because the loading and error states have no room for it.
 */
#include "features/admin/application/webhook_deliveries_cubit.h"

#include "features/admin/application/admin_log.h"
#include "features/admin/application/webhooks_cubit.h"
#include "features/admin/data/webhooks_admin_datasource.h"

#include <exception>

namespace korvane {

WebhookDeliveriesCubit::WebhookDeliveriesCubit(WebhooksAdminDatasource& datasource, QObject* parent)
    : StateHolder<WebhookDeliveriesState>(WebhookDeliveriesInitial {}, parent)
    , m_datasource(datasource)
{
}

QCoro::Task<> WebhookDeliveriesCubit::load(QString subscriptionId, std::optional<QString> status)
{
    const LifetimeGuard::Watch alive = watch();
    // Remembered before the request, so a refresh works even after this load has failed.
    m_subscriptionId = subscriptionId;
    m_status = status;
    publish(WebhookDeliveriesLoading {});
    WebhookDeliveriesState next;
    try {
        const WebhookPage<WebhookDelivery> page = co_await m_datasource.listDeliveries(subscriptionId, status, 1);
        // Tested before the state is built, because m_replaySupported belongs to the holder.
        if (!alive)
            co_return;
        next = WebhookDeliveriesLoaded { page.items, status, page.page, page.totalPages, false, m_replaySupported };
    } catch (...) {
        next = WebhookDeliveriesError { webhookFailureOf(std::current_exception(), "webhook deliveries load failed") };
    }
    if (alive)
        publish(next);
}

QCoro::Task<> WebhookDeliveriesCubit::setStatusFilter(std::optional<QString> status)
{
    if (!m_subscriptionId)
        co_return;
    // Both arguments are passed by value, so load can overwrite the members they came from.
    co_await load(*m_subscriptionId, std::move(status));
}

QCoro::Task<> WebhookDeliveriesCubit::refresh()
{
    if (!m_subscriptionId)
        co_return;
    co_await load(*m_subscriptionId, m_status);
}

QCoro::Task<> WebhookDeliveriesCubit::loadMore()
{
    const auto* loaded = as<WebhookDeliveriesLoaded>();
    // Page 2 of 2 has nothing further to fetch, and a second call during a running one is dropped,
    // so no page is requested twice by repeated clicks.
    if (!m_subscriptionId || !loaded || loaded->page >= loaded->totalPages || loaded->loadingMore)
        co_return;
    const WebhookDeliveriesLoaded before = *loaded;
    const LifetimeGuard::Watch alive = watch();
    WebhookDeliveriesLoaded busy = before;
    busy.loadingMore = true;
    publish(busy);
    // Starts from the copy taken before the busy flag was set, so publishing it clears the flag on
    // success and failure alike.
    WebhookDeliveriesLoaded next = before;
    try {
        const qint64 nextPage = before.page + 1;
        const WebhookPage<WebhookDelivery> page
            = co_await m_datasource.listDeliveries(*m_subscriptionId, m_status, nextPage);
        next.deliveries.append(page.items);
        next.page = page.page;
        next.totalPages = page.totalPages;
    } catch (...) {
        // The page number is unchanged here: if page 3 fails after page 2, the next call asks for
        // page 3 again.
        qCWarning(lcAdmin) << "webhook deliveries loadMore failed" << webhookErrorText(std::current_exception());
    }
    if (!alive)
        co_return;
    // A replay 404 that arrived meanwhile still holds.
    next.replaySupported = m_replaySupported;
    publish(next);
}

QCoro::Task<std::optional<Failure>> WebhookDeliveriesCubit::replay(QString deliveryId)
{
    if (!m_subscriptionId)
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    std::optional<Failure> failure;
    try {
        co_await m_datasource.replayDelivery(*m_subscriptionId, deliveryId);
    } catch (...) {
        failure = webhookFailureOf(std::current_exception(), "webhook replay failed");
    }
    // The caller gets the outcome even when the holder is gone; only the state updates are
    // skipped.
    if (!alive)
        co_return failure;
    if (!failure) {
        // Goes back to page 1 with the remembered filter, so further pages loaded before are
        // dropped from the list.
        co_await refresh();
        co_return std::nullopt;
    }
    if (failure->kind() == FailureKind::NotFound) {
        // Set in the member first, so lists loaded later carry it too, even if no list is shown
        // now.
        m_replaySupported = false;
        if (const auto* loaded = as<WebhookDeliveriesLoaded>()) {
            WebhookDeliveriesLoaded hidden = *loaded;
            hidden.replaySupported = false;
            publish(hidden);
        }
    }
    co_return failure;
}

} // namespace korvane

/*
 * Keeps the paged list of webhook subscriptions and sends changes to them. Creating, updating,
 * toggling and deleting share one path: await the call, then reload from page 1 if it succeeded.
 * Test calls, new secrets and the event catalogue answer the caller directly and leave the
 * published state alone. The two free functions turn exceptions into failures or log text, and the
 * deliveries holder uses them as well.
 */
#include "features/admin/application/webhooks_cubit.h"

#include "features/admin/application/admin_log.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "services/network/failure_mapper.h"

#include <exception>

namespace korvane {

// The pointer must not be null, as rethrowing a null one is undefined; callers pass the current
// exception from inside a handler.
Failure webhookFailureOf(std::exception_ptr error, const char* context)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        // Returned with its kind intact, which callers depend on: a NotFound decides how the
        // catalogue and replays are handled.
        return failure;
    } catch (const std::exception& other) {
        qCWarning(lcAdmin) << context << other.what();
        return UnknownFailure(QString::fromUtf8(other.what()));
    } catch (...) {
        qCWarning(lcAdmin) << context;
    }
    // Reached only by a thrown value that is neither a Failure nor a std::exception.
    return failureFromException(error);
}

QString webhookErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return QString::fromUtf8(Failure::kindName(failure.kind())) + u' ' + failure.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

WebhooksCubit::WebhooksCubit(WebhooksAdminDatasource& datasource, QObject* parent)
    : StateHolder<WebhooksState>(WebhooksInitial {}, parent)
    , m_datasource(datasource)
{
}

QCoro::Task<> WebhooksCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(WebhooksLoading {});
    WebhooksState next;
    try {
        const WebhookPage<WebhookSubscription> page = co_await m_datasource.list(1);
        next = WebhooksLoaded { page.items, page.page, page.totalPages, false };
    } catch (...) {
        next = WebhooksError { webhookFailureOf(std::current_exception(), "webhooks load failed") };
    }
    if (alive)
        publish(next);
}

QCoro::Task<> WebhooksCubit::loadMore()
{
    const auto* loaded = as<WebhooksLoaded>();
    // Refuses when nothing is loaded, on the last page, or while a page is already on its way.
    if (!loaded || loaded->page >= loaded->totalPages || loaded->loadingMore)
        co_return;
    const WebhooksLoaded before = *loaded;
    const LifetimeGuard::Watch alive = watch();
    WebhooksLoaded busy = before;
    busy.loadingMore = true;
    publish(busy);
    // Copied from the state before the busy flag, so publishing it ends the busy display even when
    // the request failed and nothing was appended.
    WebhooksLoaded next = before;
    try {
        const qint64 nextPage = before.page + 1;
        const WebhookPage<WebhookSubscription> page = co_await m_datasource.list(nextPage);
        next.subscriptions.append(page.items);
        next.page = page.page;
        next.totalPages = page.totalPages;
    } catch (...) {
        // A further page that fails leaves the list as it was; the row lets the user retry.
        qCWarning(lcAdmin) << "webhooks loadMore failed" << webhookErrorText(std::current_exception());
    }
    if (alive)
        publish(next);
}

// Takes a task that is already running, since QCoro tasks start when they are called. An exception
// thrown in it is kept until the task is awaited, so the try block here still catches it.
QCoro::Task<std::optional<Failure>> WebhooksCubit::mutate(QCoro::Task<> change)
{
    const LifetimeGuard::Watch alive = watch();
    try {
        co_await std::move(change);
    } catch (...) {
        co_return webhookFailureOf(std::current_exception(), "webhook mutation failed");
    }
    // The reload has its own error state, so a change that went through counts as a success even
    // if the list then fails to load.
    if (alive)
        co_await load();
    co_return std::nullopt;
}

namespace {

// Drops the returned subscription so that create and update fit mutate, which takes a task without
// a result. Exceptions pass through to it unchanged.
QCoro::Task<> webhookDiscard(QCoro::Task<WebhookSubscription> call)
{
    const WebhookSubscription ignored = co_await std::move(call);
    Q_UNUSED(ignored);
}

} // namespace

QCoro::Task<std::optional<Failure>> WebhooksCubit::create(QString name, QString url, QStringList events)
{
    return mutate(webhookDiscard(m_datasource.create(std::move(name), std::move(url), std::move(events))));
}

QCoro::Task<std::optional<Failure>> WebhooksCubit::updateSubscription(
    WebhookSubscription hook, QString name, QString url, QStringList events)
{
    // Sends hook.enabled as it was, so editing the name, URL or events does not switch the webhook
    // on or off.
    return mutate(webhookDiscard(
        m_datasource.update(hook.id, std::move(name), std::move(url), std::move(events), hook.enabled)));
}

QCoro::Task<std::optional<Failure>> WebhooksCubit::toggle(WebhookSubscription hook)
{
    // Resends every field from the caller's copy with the flag inverted: enabled true goes out as
    // false. An outdated copy would therefore also write back its old name, URL and events.
    return mutate(
        webhookDiscard(m_datasource.update(hook.id, hook.name, hook.url, hook.subscribedEvents, !hook.enabled)));
}

QCoro::Task<std::optional<Failure>> WebhooksCubit::deleteSubscription(QString id)
{
    return mutate(m_datasource.remove(std::move(id)));
}

// Bypasses mutate, so the list is not reloaded. No watch is needed, as nothing of the holder is
// used after the wait.
QCoro::Task<std::optional<Failure>> WebhooksCubit::sendTest(QString id)
{
    try {
        co_await m_datasource.test(std::move(id));
    } catch (...) {
        co_return webhookFailureOf(std::current_exception(), "webhook test failed");
    }
    co_return std::nullopt;
}

// Exactly one of the two result fields is set: the secret on success, the failure otherwise.
QCoro::Task<WebhookSecretResult> WebhooksCubit::regenerateSecret(QString id)
{
    try {
        QString secret = co_await m_datasource.regenerateSecret(std::move(id));
        co_return WebhookSecretResult { std::nullopt, std::move(secret) };
    } catch (...) {
        co_return WebhookSecretResult { webhookFailureOf(std::current_exception(), "webhook regenerate failed"),
            std::nullopt };
    }
}

QCoro::Task<WebhookCatalogResult> WebhooksCubit::loadEventCatalog()
{
    try {
        QList<WebhookEventOption> options = co_await m_datasource.listEvents();
        co_return WebhookCatalogResult { std::nullopt, std::move(options) };
    } catch (...) {
        Failure failure = webhookFailureOf(std::current_exception(), "webhook events catalog failed");
        // NotFound leaves both fields empty, so callers can tell a service without a catalogue
        // from a failed request; an empty catalogue still comes back as a list.
        if (failure.kind() == FailureKind::NotFound)
            co_return WebhookCatalogResult {};
        co_return WebhookCatalogResult { std::move(failure), std::nullopt };
    }
}

} // namespace korvane

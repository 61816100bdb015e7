#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/admin/domain/webhook_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace korvane {

class WebhooksAdminDatasource;

struct WebhooksInitial {
    bool operator==(const WebhooksInitial&) const = default;
};
struct WebhooksLoading {
    bool operator==(const WebhooksLoading&) const = default;
};
struct WebhooksLoaded {
    QList<WebhookSubscription> subscriptions; // every page loaded so far, in order
    qint64 page = 1;
    qint64 totalPages = 1;
    bool loadingMore = false;
    bool operator==(const WebhooksLoaded&) const = default;
};
struct WebhooksError {
    Failure failure;
    bool operator==(const WebhooksError&) const = default;
};
using WebhooksState = std::variant<WebhooksInitial, WebhooksLoading, WebhooksLoaded, WebhooksError>;

struct WebhookSecretResult {
    std::optional<Failure> failure;
    // Handed to the caller only; the holder keeps no copy.
    std::optional<QString> secret;
};

struct WebhookCatalogResult {
    std::optional<Failure> failure;
    // Neither this nor a failure: the service has no catalogue.
    std::optional<QList<WebhookEventOption>> options;
};

// The organization's webhook subscriptions and every change to them. A change that the
// service accepted reloads the list from its first page.
class WebhooksCubit : public StateHolder<WebhooksState> {
    Q_OBJECT
public:
    explicit WebhooksCubit(WebhooksAdminDatasource& datasource, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    // Absent on success.
    QCoro::Task<std::optional<Failure>> create(QString name, QString url, QStringList events);
    QCoro::Task<std::optional<Failure>> updateSubscription(
        WebhookSubscription hook, QString name, QString url, QStringList events);
    QCoro::Task<std::optional<Failure>> toggle(WebhookSubscription hook);
    QCoro::Task<std::optional<Failure>> deleteSubscription(QString id);
    QCoro::Task<std::optional<Failure>> sendTest(QString id);
    QCoro::Task<WebhookSecretResult> regenerateSecret(QString id);
    QCoro::Task<WebhookCatalogResult> loadEventCatalog();

private:
    QCoro::Task<std::optional<Failure>> mutate(QCoro::Task<> change);

    WebhooksAdminDatasource& m_datasource;
};

// Turns what a webhook call threw into a Failure; anything but a Failure is logged
// first under `context`.
Failure webhookFailureOf(std::exception_ptr error, const char* context);
// What a log line says of a webhook call's error.
QString webhookErrorText(std::exception_ptr error);

} // namespace korvane

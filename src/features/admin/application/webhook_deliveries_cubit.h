/*
 * Declares the states of a webhook delivery list and the holder that moves between them. Loading a
 * subscription sets the query that the other list calls and a replay rely on, so it has to come
 * first.
 */
#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/admin/domain/webhook_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class WebhooksAdminDatasource;

struct WebhookDeliveriesInitial {
    bool operator==(const WebhookDeliveriesInitial&) const = default;
};
struct WebhookDeliveriesLoading {
    bool operator==(const WebhookDeliveriesLoading&) const = default;
};
// The pages fetched so far under one filter, together with what a view needs to offer more.
struct WebhookDeliveriesLoaded {
    QList<WebhookDelivery> deliveries;
    std::optional<QString> status; // none: every status
    // The last page fetched; more can be loaded while it is below totalPages.
    qint64 page = 1;
    qint64 totalPages = 1;
    // True while a further page is pending; the deliveries already listed stay visible.
    bool loadingMore = false;
    // A copy of the holder's flag, so that views see a change to it as a new state.
    bool replaySupported = true;
    bool operator==(const WebhookDeliveriesLoaded&) const = default;
};
struct WebhookDeliveriesError {
    Failure failure;
    bool operator==(const WebhookDeliveriesError&) const = default;
};
using WebhookDeliveriesState = std::variant<WebhookDeliveriesInitial, WebhookDeliveriesLoading,
    WebhookDeliveriesLoaded, WebhookDeliveriesError>;

// The delivery log of one subscription. Once the service answered a replay with 404,
// replays stay off for the rest of this holder's life.
class WebhookDeliveriesCubit : public StateHolder<WebhookDeliveriesState> {
    Q_OBJECT
public:
    // The datasource is held by reference and must outlive this object.
    explicit WebhookDeliveriesCubit(WebhooksAdminDatasource& datasource, QObject* parent = nullptr);

    QCoro::Task<> load(QString subscriptionId, std::optional<QString> status = std::nullopt);
    QCoro::Task<> loadMore();
    QCoro::Task<> setStatusFilter(std::optional<QString> status);
    // Repeats the last query from page 1; does nothing before the first load.
    QCoro::Task<> refresh();
    // Absent on success, after the list was refreshed.
    QCoro::Task<std::optional<Failure>> replay(QString deliveryId);

    // Readable in every state, unlike the copy in the loaded one.
    bool replaySupported() const { return m_replaySupported; }

private:
    WebhooksAdminDatasource& m_datasource;
    std::optional<QString> m_subscriptionId;
    std::optional<QString> m_status;
    bool m_replaySupported = true;
};

} // namespace korvane

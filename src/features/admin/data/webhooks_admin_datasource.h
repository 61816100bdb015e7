#pragma once

#include "features/admin/domain/webhook_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class HttpClient;

// The organization's webhook endpoints. Subscription and delivery ids go into paths as
// one encoded segment ("", "." and ".." refused before any request). Errors of the HTTP
// client are thrown as their Failure; a malformed answer as json::JsonFormatError.
class WebhooksAdminDatasource {
public:
    explicit WebhooksAdminDatasource(HttpClient& client);

    static constexpr int pageSize = 20;

    QCoro::Task<WebhookPage<WebhookSubscription>> list(qint64 page = 1);
    QCoro::Task<WebhookSubscription> create(QString name, QString url, QStringList events);
    QCoro::Task<WebhookSubscription> update(QString id, QString name, QString url, QStringList events, bool enabled);
    QCoro::Task<> remove(QString id);
    QCoro::Task<> test(QString id);
    // The new signing secret; a ServerFailure when the answer holds none.
    QCoro::Task<QString> regenerateSecret(QString id);
    QCoro::Task<QList<WebhookEventOption>> listEvents();
    QCoro::Task<WebhookPage<WebhookDelivery>> listDeliveries(
        QString id, std::optional<QString> status, qint64 page = 1);
    QCoro::Task<> replayDelivery(QString id, QString deliveryId);

private:
    HttpClient& m_client;
};

} // namespace korvane

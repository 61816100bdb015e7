#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace korvane::test {

// The organization's webhook subscriptions and delivery logs, kept on a FakeService:
//   GET    /api/v1/tenant/webhooks?page&size                     {"data": [hook...], "pagination"}
//   POST   /api/v1/tenant/webhooks                               {"name","url","subscribedEvents","enabled"} → 201 {"data": hook}
//   PATCH  /api/v1/tenant/webhooks/:id                           the four keys → {"data": hook}, 404 unknown
//   DELETE /api/v1/tenant/webhooks/:id                           204, 404 unknown
//   POST   /api/v1/tenant/webhooks/:id/test                      202, 404 unknown
//   POST   /api/v1/tenant/webhooks/:id/regenerate-secret         {"data": {"secretHmac"}}
//   GET    /api/v1/tenant/webhooks/events                        {"data": catalogue} as set
//   GET    /api/v1/tenant/webhooks/:id/deliveries?page&size&status  paged like the list
//   POST   /api/v1/tenant/webhooks/:id/deliveries/:delivery/replay  202, the delivery back to PENDING
// A test overrides any answer with FakeService::on, whose later routes win.
class FakeWebhooks {
public:
    explicit FakeWebhooks(FakeService& service);

    // Returns the new subscription's id.
    QString addHook(const QString& name, const QString& url, const QStringList& events, bool enabled = true,
        const QJsonObject& extra = {});
    QString addDelivery(const QString& hookId, const QString& eventType, const QString& status,
        const QJsonObject& extra = {});
    QJsonObject hook(const QString& id) const;
    QJsonArray hooks() const { return m_hooks; }
    void setCatalog(const QJsonArray& entries) { m_catalog = entries; }
    QString lastSecret() const { return m_lastSecret; }

private:
    int indexOf(const QString& id) const;
    FakeResponse pageOf(const QJsonArray& items, const RecordedRequest& request) const;

    QJsonArray m_hooks;
    QHash<QString, QJsonArray> m_deliveries;
    QJsonArray m_catalog;
    QString m_lastSecret;
    int m_next = 1;
};

} // namespace korvane::test

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// One event subscription of the organization, as the service describes it. A value of
// another JSON kind than expected fails the read (json::JsonFormatError).
struct WebhookSubscription {
    QString id;
    QString name;
    QString url;
    QStringList subscribedEvents;
    bool enabled = true;
    std::optional<QDateTime> createdAt;
    qint64 consecutiveFailures = 0;
    std::optional<QDateTime> lastSuccessAt;
    // Set when the service switched the subscription off by itself.
    std::optional<QDateTime> disabledAt;

    static WebhookSubscription fromJson(const QJsonObject& object);
    bool operator==(const WebhookSubscription&) const = default;
};

// One delivery of one event to one subscription.
struct WebhookDelivery {
    QString id;
    QString eventType;
    QString status = QStringLiteral("PENDING");
    qint64 attemptNumber = 0;
    // The Unix epoch when the service gave none that reads.
    QDateTime createdAt;
    std::optional<qint64> httpStatusCode;
    std::optional<QDateTime> attemptedAt;
    std::optional<QDateTime> nextRetryAt;
    // Written by the receiving server: shown as plain text only.
    std::optional<QString> errorMessage;
    std::optional<qint64> durationMs;

    static WebhookDelivery fromJson(const QJsonObject& object);
    bool operator==(const WebhookDelivery&) const = default;
};

// The delivery statuses the client names, in the order its filter offers them.
QStringList webhookDeliveryStatuses();

// One entry of the event catalogue: `event` is what subscriptions carry, `label` what
// is shown.
struct WebhookEventOption {
    QString event;
    QString label;

    // Nothing for an entry that names no event; a non-text value under one of the
    // object's keys fails the read.
    static std::optional<WebhookEventOption> tryParse(const QJsonValue& entry);
    bool operator==(const WebhookEventOption&) const = default;
};

template <typename T>
struct WebhookPage {
    QList<T> items;
    qint64 page = 1;
    qint64 totalPages = 1;
    bool operator==(const WebhookPage&) const = default;
};

} // namespace korvane

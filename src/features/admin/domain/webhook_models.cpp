/*
 * Turns the service's webhook JSON into typed values. Small readers fetch one field each and take
 * undefined and null alike as absent; those for texts and numbers throw on a wrong kind, while the
 * one for dates stays lenient. The fromJson methods build on them and put a default where a
 * required field is absent, so a caller gets either a filled object or an exception.
 */
#include "features/admin/domain/webhook_models.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonArray>

namespace korvane {

namespace {

bool webhookAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> webhookText(const QJsonObject& object, QStringView key)
{
    // An absent field gives nullopt but an empty text gives an empty string, so callers can tell
    // the two apart.
    const QJsonValue value = object.value(key);
    if (webhookAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("webhook field %1 is not a text").arg(key));
    return value.toString();
}

std::optional<qint64> webhookNumber(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (webhookAbsent(value))
        return std::nullopt;
    // Two cases end in the same error: a value that is no JSON number, and a number for which
    // truncatedInt64 has no result.
    const std::optional<qint64> number = value.isDouble() ? json::truncatedInt64(value) : std::nullopt;
    if (!number)
        throw json::JsonFormatError(QStringLiteral("webhook field %1 is not a number").arg(key));
    return number;
}

// A value that is not a text, or a text that does not parse, reads as absent.
std::optional<QDateTime> webhookDate(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

} // namespace

WebhookSubscription WebhookSubscription::fromJson(const QJsonObject& object)
{
    WebhookSubscription hook;
    hook.id = webhookText(object, u"id").value_or(QString());
    hook.name = webhookText(object, u"name").value_or(QString());
    // targetUrl is read only when url is absent or null. An empty url counts as present, and a url
    // of another kind throws before the second key is tried.
    std::optional<QString> url = webhookText(object, u"url");
    if (!url)
        url = webhookText(object, u"targetUrl");
    hook.url = url.value_or(QString());
    const QJsonValue events = object.value(u"subscribedEvents");
    if (!webhookAbsent(events)) {
        if (!events.isArray())
            throw json::JsonFormatError(QStringLiteral("webhook field subscribedEvents is not a list"));
        // Entries that are not texts are converted instead of refused: the number 5 becomes "5".
        for (const QJsonValue& event : events.toArray())
            hook.subscribedEvents.append(event.isString() ? event.toString() : event.toVariant().toString());
    }
    const QJsonValue enabled = object.value(u"enabled");
    if (!webhookAbsent(enabled)) {
        if (!enabled.isBool())
            throw json::JsonFormatError(QStringLiteral("webhook field enabled is not a boolean"));
        hook.enabled = enabled.toBool();
    }
    hook.createdAt = webhookDate(object, u"createdAt");
    hook.consecutiveFailures = webhookNumber(object, u"consecutiveFailures").value_or(0);
    hook.lastSuccessAt = webhookDate(object, u"lastSuccessAt");
    hook.disabledAt = webhookDate(object, u"disabledAt");
    return hook;
}

WebhookDelivery WebhookDelivery::fromJson(const QJsonObject& object)
{
    WebhookDelivery delivery;
    delivery.id = webhookText(object, u"id").value_or(QString());
    delivery.eventType = webhookText(object, u"eventType").value_or(QString());
    delivery.status = webhookText(object, u"status").value_or(QStringLiteral("PENDING"));
    delivery.attemptNumber = webhookNumber(object, u"attemptNumber").value_or(0);
    // The fallback keeps createdAt a plain value where the other dates are optional. It is also
    // the one date that is converted to local time here.
    delivery.createdAt = webhookDate(object, u"createdAt")
                             .value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
                             .toLocalTime();
    delivery.httpStatusCode = webhookNumber(object, u"httpStatusCode");
    delivery.attemptedAt = webhookDate(object, u"attemptedAt");
    delivery.nextRetryAt = webhookDate(object, u"nextRetryAt");
    delivery.errorMessage = webhookText(object, u"errorMessage");
    delivery.durationMs = webhookNumber(object, u"durationMs");
    return delivery;
}

QStringList webhookDeliveryStatuses()
{
    return { QStringLiteral("PENDING"), QStringLiteral("DELIVERING"), QStringLiteral("SUCCESS"),
        QStringLiteral("FAILED"), QStringLiteral("GIVEN_UP") };
}

std::optional<WebhookEventOption> WebhookEventOption::tryParse(const QJsonValue& entry)
{
    if (entry.isString()) {
        const QString text = entry.toString();
        if (text.isEmpty())
            return std::nullopt;
        return WebhookEventOption { text, text };
    }
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    // The keys are tried in the order event, type, name, and only an absent one leads on to the
    // next. An empty text ends the search, and the entry is dropped below.
    std::optional<QString> event = webhookText(object, u"event");
    if (!event)
        event = webhookText(object, u"type");
    if (!event)
        event = webhookText(object, u"name");
    if (!event || event->isEmpty())
        return std::nullopt;
    const QString label = webhookText(object, u"label").value_or(QString());
    // An absent or empty label falls back to the event name, so {"type": "file.shared"} is shown
    // as "file.shared".
    return WebhookEventOption { *event, label.isEmpty() ? *event : label };
}

} // namespace korvane

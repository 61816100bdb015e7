/*
 * Plays the tenant's webhook administration from two stores: an array of hook objects and a log of
 * deliveries per hook id. Handlers registered in the constructor work on the same stores that
 * addHook and addDelivery fill, so a test can seed data directly or through requests. Hooks are
 * found by a linear search on their "id", and listings go through one paging helper. The handlers
 * capture this, so the object must outlive the service's use of them.
 */
#include "support/fake_webhooks.h"

namespace korvane::test {

namespace {

FakeResponse fakeNoHook()
{
    return FakeResponse::error(404, QStringLiteral("No such webhook"), QStringLiteral("NOT_FOUND"));
}

QString fakeHookId(const RecordedRequest& request)
{
    return request.params.value(QStringLiteral("id"));
}

} // namespace

FakeWebhooks::FakeWebhooks(FakeService& service)
{
    const QString root = QStringLiteral("/api/v1/tenant/webhooks");
    const QString one = root + QStringLiteral("/:id");
    service.on("GET", root, [this](const RecordedRequest& r) { return pageOf(m_hooks, r); });
    // Creation goes through addHook, so a posted hook gets the same defaults as a seeded one.
    // "enabled" is true when the body leaves it out, and the answer is the stored object with its
    // generated fields.
    service.on("POST", root, [this](const RecordedRequest& r) {
        const QJsonObject body = r.jsonObject();
        QStringList events;
        for (const QJsonValue& event : body.value(u"subscribedEvents").toArray())
            events.append(event.toString());
        const QString id = addHook(body.value(u"name").toString(), body.value(u"url").toString(), events,
            body.value(u"enabled").toBool(true));
        return FakeResponse::data(hook(id), 201);
    });
    service.on("PATCH", one, [this](const RecordedRequest& r) {
        const int index = indexOf(fakeHookId(r));
        if (index < 0)
            return fakeNoHook();
        // at() returns a copy, so the merged object has to be written back with replace(). The
        // merge is shallow: {"enabled": false} changes that one key, while a sent array such as
        // "subscribedEvents" replaces the stored one whole.
        QJsonObject stored = m_hooks.at(index).toObject();
        const QJsonObject body = r.jsonObject();
        for (auto it = body.begin(); it != body.end(); ++it)
            stored.insert(it.key(), it.value());
        m_hooks.replace(index, stored);
        return FakeResponse::data(stored);
    });
    service.on("DELETE", one, [this](const RecordedRequest& r) {
        const int index = indexOf(fakeHookId(r));
        if (index < 0)
            return fakeNoHook();
        // Only the hook entry goes. Its delivery log stays in m_deliveries, but the delivery
        // listing answers 404 because it looks for the hook first.
        m_hooks.removeAt(index);
        return FakeResponse::noContent();
    });
    service.on("POST", one + QStringLiteral("/test"), [this](const RecordedRequest& r) {
        return indexOf(fakeHookId(r)) < 0 ? fakeNoHook() : FakeResponse::withStatus(202);
    });
    service.on("POST", one + QStringLiteral("/regenerate-secret"), [this](const RecordedRequest& r) {
        if (indexOf(fakeHookId(r)) < 0)
            return fakeNoHook();
        // The value is derived from the hook id alone, so tests can predict it, and asking again
        // for the same hook gives the same value. It is also kept in m_lastSecret.
        m_lastSecret = QStringLiteral("whsec_%1_k3Yq9").arg(fakeHookId(r));
        return FakeResponse::data(QJsonObject { { QStringLiteral("secretHmac"), m_lastSecret } });
    });
    service.on("GET", root + QStringLiteral("/events"),
        [this](const RecordedRequest&) { return FakeResponse::data(m_catalog); });
    service.on("GET", one + QStringLiteral("/deliveries"), [this](const RecordedRequest& r) {
        if (indexOf(fakeHookId(r)) < 0)
            return fakeNoHook();
        const QString status = r.queryItem(QStringLiteral("status"));
        QJsonArray shown;
        // The status filter is applied before paging, so the total counts matching deliveries
        // only: with 3 deliveries of which 2 match, the answer's total is 2. An empty status lets
        // all of them through.
        for (const QJsonValue& delivery : m_deliveries.value(fakeHookId(r))) {
            if (status.isEmpty() || delivery.toObject().value(u"status").toString() == status)
                shown.append(delivery);
        }
        return pageOf(shown, r);
    });
    service.on("POST", one + QStringLiteral("/deliveries/:delivery/replay"), [this](const RecordedRequest& r) {
        // This must be a reference, as replace() below has to change the stored log and not a
        // copy. For an id without a log, operator[] creates an empty one and the loop finds
        // nothing.
        QJsonArray& log = m_deliveries[fakeHookId(r)];
        for (int i = 0; i < log.size(); ++i) {
            QJsonObject delivery = log.at(i).toObject();
            if (delivery.value(u"id").toString() == r.params.value(QStringLiteral("delivery"))) {
                // A replay only marks the existing entry as pending again. It adds no delivery,
                // and attemptNumber stays as it was.
                delivery.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
                log.replace(i, delivery);
                return FakeResponse::withStatus(202);
            }
        }
        return FakeResponse::error(404, QStringLiteral("No such delivery"));
    });
}

QString FakeWebhooks::addHook(
    const QString& name, const QString& url, const QStringList& events, bool enabled, const QJsonObject& extra)
{
    // Hooks and deliveries draw from one counter, so their numbers interleave: a first hook "wh-1"
    // is followed by a first delivery "dl-2".
    const QString id = QStringLiteral("wh-%1").arg(m_next++);
    QJsonObject hook { { QStringLiteral("id"), id }, { QStringLiteral("name"), name }, { QStringLiteral("url"), url },
        { QStringLiteral("subscribedEvents"), QJsonArray::fromStringList(events) },
        { QStringLiteral("enabled"), enabled }, { QStringLiteral("createdAt"), QStringLiteral("2026-03-01T09:00:00Z") },
        { QStringLiteral("consecutiveFailures"), 0 } };
    // Extra keys go in last and therefore override the defaults above. An "id" among them would
    // make the returned id useless for finding the hook.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        hook.insert(it.key(), it.value());
    m_hooks.append(hook);
    return id;
}

QString FakeWebhooks::addDelivery(
    const QString& hookId, const QString& eventType, const QString& status, const QJsonObject& extra)
{
    const QString id = QStringLiteral("dl-%1").arg(m_next++);
    QJsonObject delivery { { QStringLiteral("id"), id }, { QStringLiteral("eventType"), eventType },
        { QStringLiteral("status"), status }, { QStringLiteral("attemptNumber"), 1 },
        { QStringLiteral("createdAt"), QStringLiteral("2026-03-02T10:00:00Z") } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        delivery.insert(it.key(), it.value());
    // operator[] starts the log on first use. The hook id is not checked, so deliveries can be
    // seeded before their hook exists.
    m_deliveries[hookId].append(delivery);
    return id;
}

QJsonObject FakeWebhooks::hook(const QString& id) const
{
    const int index = indexOf(id);
    // An unknown id gives an empty object, so callers can tell it apart with isEmpty().
    return index < 0 ? QJsonObject() : m_hooks.at(index).toObject();
}

int FakeWebhooks::indexOf(const QString& id) const
{
    for (int i = 0; i < m_hooks.size(); ++i) {
        if (m_hooks.at(i).toObject().value(u"id").toString() == id)
            return i;
    }
    return -1;
}

FakeResponse FakeWebhooks::pageOf(const QJsonArray& items, const RecordedRequest& request) const
{
    // Missing, non-numeric and non-positive values all become 1, so a request without a size gets
    // one item per page.
    const int page = qMax(1, request.queryItem(QStringLiteral("page")).toInt());
    const int size = qMax(1, request.queryItem(QStringLiteral("size")).toInt());
    QJsonArray slice;
    // Pages count from 1: page 2 of size 2 over 5 items takes indexes 2 and 3, and page 3 only
    // index 4. A page past the end is empty but still reports the full total.
    for (int i = (page - 1) * size; i < qMin(int(items.size()), page * size); ++i)
        slice.append(items.at(i));
    return FakeResponse::page(slice, page, size, items.size());
}

} // namespace korvane::test

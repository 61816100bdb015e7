/*
 * Plays a user's notification inbox and activity feed, two separate lists with their own read
 * marks. Entries are added at the front, and paging, history and listings follow that order, not
 * the creation times. serve() registers handlers that work on this object through a pointer, so it
 * must stay alive and in place while the service may call them. Unread counts are computed from
 * the stored JSON on each call, so there is no counter to keep in step when an entry is marked
 * read.
 */
#include "support/fake_notifications.h"

#include <QJsonArray>
#include <algorithm>

namespace korvane::test {

namespace {

// A fixed time given to whatever gets read, so that answers do not depend on the clock.
const QDateTime kFakeReadTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

QString fakeIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// A missing or non-numeric item gives the fallback: "size=abc" counts as no size at all. Ranges
// are left to the caller.
int queryNumber(const RecordedRequest& request, const QString& key, int fallback)
{
    bool ok = false;
    const int value = request.queryItem(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

void FakeNotifications::addNotification(const QString& id, const QString& type, const QString& message,
    const QDateTime& createdAt, const QString& itemId, bool read)
{
    // "readAt" is always present, and null means unread. The counts, the unread filter and the
    // marking calls all test for that null.
    QJsonObject json { { "id", id }, { "type", type }, { "message", message }, { "createdAt", fakeIso(createdAt) },
        { "actorUserId", "user-2" }, { "readAt", read ? QJsonValue(fakeIso(kFakeReadTime)) : QJsonValue() } };
    if (!itemId.isEmpty())
        json.insert("itemId", itemId);
    // The item id is kept beside the JSON too, where it may be empty, while the JSON leaves the
    // key out in that case.
    m_notifications.prepend(Stored { json, itemId });
}

// The sequence number is the caller's choice and is not checked against the others;
// markActivityReadUntil() compares it, so give numbers that grow with each entry.
void FakeNotifications::addActivity(const QString& id, qint64 sequence, const QString& type, const QString& summary,
    const QDateTime& createdAt, const QString& itemId, bool read)
{
    QJsonObject json { { "id", id }, { "sequenceNumber", sequence }, { "type", type }, { "summary", summary },
        { "createdAt", fakeIso(createdAt) }, { "readByCurrentUser", read }, { "actorUserId", "user-2" } };
    if (!itemId.isEmpty())
        json.insert("itemId", itemId);
    m_activity.prepend(Stored { json, itemId });
}

int FakeNotifications::unreadNotifications() const
{
    return int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
        [](const Stored& stored) { return stored.json.value("readAt").isNull(); }));
}

int FakeNotifications::unreadActivity() const
{
    return int(std::count_if(m_activity.cbegin(), m_activity.cend(),
        [](const Stored& stored) { return !stored.json.value("readByCurrentUser").toBool(); }));
}

// An unknown id gives false, just like an unread notification.
bool FakeNotifications::isRead(const QString& notificationId) const
{
    for (const Stored& stored : m_notifications) {
        if (stored.json.value("id").toString() == notificationId)
            return !stored.json.value("readAt").isNull();
    }
    return false;
}

void FakeNotifications::serve(FakeService& service)
{
    FakeNotifications* inbox = this;
    service.on("GET", QStringLiteral("/api/v1/notifications"),
        [inbox](const RecordedRequest& request) { return inbox->notificationsPage(request); });
    service.on("GET", QStringLiteral("/api/v1/notifications/unread-count"), [inbox](const RecordedRequest&) {
        return FakeResponse::data(QJsonObject { { "count", inbox->unreadNotifications() } });
    });
    service.on("POST", QStringLiteral("/api/v1/notifications/read-all"),
        [inbox](const RecordedRequest&) { return inbox->markAllNotificationsRead(); });
    service.on("POST", QStringLiteral("/api/v1/notifications/:id/read"),
        [inbox](const RecordedRequest& request) { return inbox->markNotificationRead(request); });
    service.on("GET", QStringLiteral("/api/v1/activity/feed"),
        [inbox](const RecordedRequest& request) { return inbox->activityFeed(request); });
    service.on("GET", QStringLiteral("/api/v1/activity/unread-count"), [inbox](const RecordedRequest&) {
        return FakeResponse::data(QJsonObject { { "unreadCount", inbox->unreadActivity() } });
    });
    service.on("POST", QStringLiteral("/api/v1/activity/read-until"),
        [inbox](const RecordedRequest& request) { return inbox->markActivityReadUntil(request); });
    service.on("POST", QStringLiteral("/api/v1/activity/:id/read"),
        [inbox](const RecordedRequest& request) { return inbox->markActivityRead(request); });
    service.on("GET", QStringLiteral("/api/v1/activity/items/:itemId/history"),
        [inbox](const RecordedRequest& request) { return inbox->itemHistory(request); });
}

// Filters first and pages afterwards, so the totals count the matching notifications and not the
// whole inbox. Pages are numbered from 0.
FakeResponse FakeNotifications::notificationsPage(const RecordedRequest& request) const
{
    const bool unread = request.queryItem("unread") == QLatin1String("true");
    const int page = queryNumber(request, "page", 0);
    // At least 1, as the page count below divides by it.
    const int size = std::max(1, queryNumber(request, "size", 20));
    QJsonArray matching;
    for (const Stored& stored : m_notifications) {
        if (!unread || stored.json.value("readAt").isNull())
            matching.append(stored.json);
    }
    QJsonArray items;
    // The first factor is widened before multiplying so that a large page number does not overflow
    // int. A page past the end yields an empty list.
    for (qsizetype i = qsizetype(page) * size; i < matching.size() && i < qsizetype(page + 1) * size; ++i)
        items.append(matching.at(i));
    const qint64 total = matching.size();
    // totalPages rounds up: 45 matches at size 20 give (45 + 19) / 20 = 3, and page 2 holds the
    // last 5. No matches give 0 pages.
    const QJsonObject pagination { { "page", page }, { "size", size }, { "totalElements", total },
        { "totalPages", int((total + size - 1) / size) } };
    return FakeResponse::json(200, QJsonObject { { "data", items }, { "pagination", pagination } });
}

FakeResponse FakeNotifications::markNotificationRead(const RecordedRequest& request)
{
    const QString id = request.params.value("id");
    for (Stored& stored : m_notifications) {
        if (stored.json.value("id").toString() != id)
            continue;
        // A notification already read keeps its first read time; the answer is 204 in both cases.
        if (stored.json.value("readAt").isNull())
            stored.json.insert("readAt", fakeIso(kFakeReadTime));
        return FakeResponse::noContent();
    }
    return FakeResponse::error(404, QStringLiteral("Notification introuvable"), QStringLiteral("NOT_FOUND"));
}

FakeResponse FakeNotifications::markAllNotificationsRead()
{
    // Counts only those that were unread, so a second call in a row answers 0.
    int marked = 0;
    for (Stored& stored : m_notifications) {
        if (stored.json.value("readAt").isNull()) {
            stored.json.insert("readAt", fakeIso(kFakeReadTime));
            ++marked;
        }
    }
    return FakeResponse::data(QJsonObject { { "marked", marked } });
}

FakeResponse FakeNotifications::activityFeed(const RecordedRequest& request) const
{
    // Pages count from 1 here, unlike those of the notifications, and lower numbers are raised to
    // 1. Page 2 at size 30 covers positions 30 to 59. The answer carries no pagination object.
    const int page = std::max(1, queryNumber(request, "page", 1));
    const int size = std::max(1, queryNumber(request, "size", 30));
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * size; i < m_activity.size() && i < qsizetype(page) * size; ++i)
        items.append(m_activity.at(i).json);
    return FakeResponse::data(items);
}

FakeResponse FakeNotifications::markActivityReadUntil(const RecordedRequest& request)
{
    // The bound comes from the query, not the body, and is inclusive: with entries 4, 5 and 6,
    // "sequence=5" marks 4 and 5. A missing or unreadable number becomes 0.
    const qint64 sequence = request.queryItem("sequence").toLongLong();
    for (Stored& stored : m_activity) {
        if (stored.json.value("sequenceNumber").toInteger() <= sequence)
            stored.json.insert("readByCurrentUser", true);
    }
    return FakeResponse::noContent();
}

// Repeating the call on an entry already read changes nothing and answers 204 again; only an
// unknown id gives 404.
FakeResponse FakeNotifications::markActivityRead(const RecordedRequest& request)
{
    const QString id = request.params.value("id");
    for (Stored& stored : m_activity) {
        if (stored.json.value("id").toString() == id) {
            stored.json.insert("readByCurrentUser", true);
            return FakeResponse::noContent();
        }
    }
    return FakeResponse::error(404, QStringLiteral("Activite introuvable"), QStringLiteral("NOT_FOUND"));
}

// Gives the `size` most recently added entries of one item. There is no paging: a "page" in the
// query is not read.
FakeResponse FakeNotifications::itemHistory(const RecordedRequest& request) const
{
    const QString itemId = request.params.value("itemId");
    const int size = std::max(1, queryNumber(request, "size", 10));
    QJsonArray items;
    for (const Stored& stored : m_activity) {
        // Matches on the id kept beside the JSON. Once `size` entries are collected the remaining
        // ones are passed over.
        if (stored.itemId == itemId && items.size() < size)
            items.append(stored.json);
    }
    return FakeResponse::data(items);
}

} // namespace korvane::test

/*
 * Reads the user's notifications page by page, fetches the unread count and marks notifications as
 * read. Lists go through readableData, which leaves out single bad entries, while the two counting
 * calls share dataCount and report 0 when the answer holds no usable number. No count or read
 * state is kept here, so a caller has to ask again after marking.
 */
#include "features/collaboration/data/notifications_remote_datasource.h"

#include "features/collaboration/data/collaboration_json.h"
#include "features/collaboration/data/item_list_page.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/unreadable_answer.h"


namespace korvane {

namespace {

// data.<key> when data is an object and the value a number, else 0.
int dataCount(const QJsonValue& body, QStringView key)
{
    const QJsonValue data = collaboration_json::bodyObject(body).value(u"data");
    if (!data.isObject())
        return 0;
    return int(collaboration_json::countOf(data.toObject().value(key)).value_or(0));
}

} // namespace

NotificationsRemoteDatasource::NotificationsRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

// Handed to readableData as the reader of one entry, so an exception thrown here costs that entry
// and not the page, unless no entry can be read.
AppNotification NotificationsRemoteDatasource::notificationFromJson(const QJsonObject& json)
{
    using namespace collaboration_json;
    AppNotification notification;
    notification.id = textOrEmpty(json, u"id");
    notification.rawType = textOrEmpty(json, u"type");
    // The raw text is kept beside the type: a name missing from the table maps to unknown, yet its
    // wire text is still there to inspect.
    notification.type = app_notification_type::fromWire(notification.rawType);
    notification.actorUserId = optionalText(json, u"actorUserId");
    notification.itemId = optionalText(json, u"itemId");
    notification.message = textOrEmpty(json, u"message");
    // No fallback here, unlike createdAt: an absent readAt is what marks a notification as unread.
    notification.readAt = optionalInstant(json, u"readAt");
    notification.createdAt = optionalInstant(json, u"createdAt").value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    return notification;
}

QCoro::Task<NotificationsPageResult> NotificationsRemoteDatasource::list(int size, bool unread, int page)
{
    QueryParams query;
    query.add(QStringLiteral("unread"), unread ? QStringLiteral("true") : QStringLiteral("false"));
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(size));
    const QString path = ApiRoutes::notifications();
    const HttpResponse answered = co_await m_client.get(path, query);
    const QJsonObject body = collaboration_json::bodyObject(answered.data);
    NotificationsPageResult result;
    // The page number is the one requested, not one read from the answer.
    result.page = page;
    result.items = collaboration_lists::readableData(body, "notification", size, notificationFromJson);
    const QJsonValue pagination = body.value(u"pagination");
    // Without a paging block totalPages keeps its initial value; with a block but no usable count
    // it becomes 0.
    if (pagination.isObject())
        result.totalPages = int(collaboration_json::countOf(pagination.toObject().value(u"totalPages")).value_or(0));
    co_return result;
}

QCoro::Task<int> NotificationsRemoteDatasource::unreadCount()
{
    const QString path = ApiRoutes::notificationsUnreadCount();
    const HttpResponse answered = co_await m_client.get(path);
    co_return dataCount(answered.data, u"count");
}

// A result of 0 can also mean that the answer carried no count, so it does not prove that nothing
// was marked.
QCoro::Task<int> NotificationsRemoteDatasource::markAllRead()
{
    const QString path = ApiRoutes::notificationsReadAll();
    const HttpResponse answered = co_await m_client.post(path);
    co_return dataCount(answered.data, u"marked");
}

QCoro::Task<> NotificationsRemoteDatasource::markRead(QString id)
{
    const QString path = ApiRoutes::notificationRead(id);
    co_await m_client.post(path);
}

} // namespace korvane

#include "features/collaboration/data/activity_remote_datasource.h"

#include "core/common/clock.h"
#include "features/collaboration/data/collaboration_json.h"
#include "features/collaboration/data/item_list_page.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/unreadable_answer.h"

namespace korvane {

ActivityRemoteDatasource::ActivityRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

ActivityEntry ActivityRemoteDatasource::entryFromJson(const QJsonObject& json, const QDateTime& now)
{
    using namespace collaboration_json;
    // Not kept, but their types are part of the answer's form.
    for (QStringView unused : { u"actorUserId", u"itemId", u"driveId", u"iconName" })
        optionalText(json, unused);
    ActivityEntry entry;
    entry.id = textOrEmpty(json, u"id");
    entry.sequenceNumber = truncatedNumber(json, u"sequenceNumber", 0);
    entry.type = textOrEmpty(json, u"type");
    entry.summary = textOrEmpty(json, u"summary");
    entry.createdAt = optionalInstant(json, u"createdAt").value_or(now);
    entry.readByCurrentUser = flag(json, u"readByCurrentUser", false);
    return entry;
}

int ActivityRemoteDatasource::unreadCountFromBody(const QJsonValue& body)
{
    const QJsonObject object = collaboration_json::bodyObject(body);
    const QJsonValue data = object.value(u"data");
    if (data.isObject()) {
        if (const std::optional<qint64> nested = collaboration_json::countOf(data.toObject().value(u"unreadCount")))
            return int(*nested);
    }
    return int(collaboration_json::countOf(object.value(u"unreadCount")).value_or(0));
}

QCoro::Task<QList<ActivityEntry>> ActivityRemoteDatasource::entries(QString path, QueryParams query, int limit)
{
    const HttpResponse answered = co_await m_client.get(path, query);
    const QDateTime now = m_clock.nowUtc();
    const QJsonObject body = collaboration_json::bodyObject(answered.data);
    QList<ActivityEntry> result = collaboration_lists::readableData(
        body, "activite", limit, [&now](const QJsonObject& element) { return entryFromJson(element, now); });
    co_return result;
}

QCoro::Task<QList<ActivityEntry>> ActivityRemoteDatasource::feed()
{
    QueryParams query;
    query.add(QStringLiteral("page"), QStringLiteral("1"));
    query.add(QStringLiteral("size"), QString::number(kFeedSize));
    return entries(ApiRoutes::activityFeed(), query, kFeedSize);
}

QCoro::Task<QList<ActivityEntry>> ActivityRemoteDatasource::itemHistory(QString itemId)
{
    QueryParams query;
    query.add(QStringLiteral("size"), QString::number(kHistorySize));
    return entries(ApiRoutes::activityHistory(itemId), query, kHistorySize);
}

QCoro::Task<int> ActivityRemoteDatasource::unreadCount()
{
    const QString path = ApiRoutes::activityUnreadCount();
    const HttpResponse answered = co_await m_client.get(path);
    co_return unreadCountFromBody(answered.data);
}

QCoro::Task<> ActivityRemoteDatasource::markReadUntil(qint64 sequence)
{
    const QString path = ApiRoutes::activityReadUntil();
    QueryParams query;
    query.add(QStringLiteral("sequence"), QString::number(sequence));
    QCoro::Task<HttpResponse> exchange = m_client.post(path, {}, query);
    co_await std::move(exchange);
}

QCoro::Task<> ActivityRemoteDatasource::markRead(QString id)
{
    const QString path = ApiRoutes::activityRead(id);
    co_await m_client.post(path);
}

} // namespace korvane

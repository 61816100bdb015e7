/*
 * Loads the two sharing lists, received and given, through one fetch that differs only in its
 * path. Each entry pairs a drive item with details of its share: the item is required, while
 * missing share details fall back to defaults.
 */
#include "features/collaboration/data/shared_with_me_remote_datasource.h"

#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"

#include <QJsonArray>

namespace korvane {

SharedWithMeRemoteDatasource::SharedWithMeRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

SharedItem SharedWithMeRemoteDatasource::sharedItemFromJson(const QJsonObject& json, const Clock& clock)
{
    SharedItem shared;
    // A missing "item" becomes an empty object, which has no id and so throws; readableData then
    // leaves the entry out.
    shared.item = collaboration_lists::driveItemOf(json.value(u"item").toObject(), clock);
    // A missing "share" also becomes an empty object, but that is accepted: the permission keeps
    // its initial value and the recipient count is 0.
    const QJsonObject share = json.value(u"share").toObject();
    const QJsonValue permission = share.value(u"permission");
    if (permission.isString())
        shared.permission = permission.toString();
    const QJsonValue recipients = share.value(u"recipients");
    shared.recipientCount = recipients.isArray() ? int(recipients.toArray().size()) : 0;
    shared.sharedByUserId = json.value(u"sharedByUserId").toString();
    // Two ISO forms are tried in turn, with milliseconds and then without; if both fail, the
    // current local time stands in.
    QDateTime sharedAt = QDateTime::fromString(json.value(u"sharedAt").toString(), Qt::ISODateWithMs);
    if (!sharedAt.isValid())
        sharedAt = QDateTime::fromString(json.value(u"sharedAt").toString(), Qt::ISODate);
    shared.sharedAt = sharedAt.isValid() ? sharedAt : clock.nowUtc().toLocalTime();
    shared.publicLink = json.value(u"publicLink").toBool(false);
    return shared;
}

QCoro::Task<ListPage<SharedItem>> SharedWithMeRemoteDatasource::fetch(QString path, int page)
{
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(kPageSize));
    const QJsonObject body = co_await collaboration_lists::fetchBody(m_client, path, query);
    ListPage<SharedItem> result;
    const Clock& clock = m_clock;
    // The lambda binds the clock alone, not the datasource, since sharedItemFromJson is static.
    result.items = collaboration_lists::readableData(body, "partage", kPageSize,
        [&clock](const QJsonObject& element) { return sharedItemFromJson(element, clock); });
    result.pagination = collaboration_lists::paginationOf(body);
    co_return result;
}

QCoro::Task<ListPage<SharedItem>> SharedWithMeRemoteDatasource::loadShared(int page)
{
    return fetch(ApiRoutes::sharedWithMe(), page);
}

QCoro::Task<ListPage<SharedItem>> SharedWithMeRemoteDatasource::loadSharedByMe(int page)
{
    return fetch(ApiRoutes::sharedByMe(), page);
}

} // namespace korvane

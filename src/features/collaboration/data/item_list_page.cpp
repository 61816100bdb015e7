/*
 * Holds the shared steps for reading list answers: fetchBody brings the body as an object, and
 * itemPageOf builds a page of drive items from it, with the paging block beside them.
 */
#include "features/collaboration/data/item_list_page.h"

#include "core/common/json_reader.h"
#include "features/collaboration/data/collaboration_json.h"
#include "features/files/data/drive_item_dto.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"

#include <QLoggingCategory>

// Defined once here because the readableData template, instantiated in other files, logs through
// it. Qt's logging rules match the quoted name.
Q_LOGGING_CATEGORY(lcCollaborationLists, "korvane.collaboration.lists")

namespace korvane::collaboration_lists {

QCoro::Task<QJsonObject> fetchBody(HttpClient& client, QString path, QueryParams query)
{
    const HttpResponse answered = co_await client.get(path, query);
    co_return collaboration_json::bodyObject(answered.data);
}

std::optional<Pagination> paginationOf(const QJsonObject& body)
{
    const QJsonValue pagination = body.value(u"pagination");
    if (!pagination.isObject())
        return std::nullopt;
    return Pagination::fromJson(pagination.toObject());
}

DriveItem driveItemOf(const QJsonObject& json, const Clock& clock)
{
    return DriveItemDto::fromJson(json, clock).toDomain(clock);
}

// The limit bounds the items only; the paging block is taken as sent, so its totals may describe
// more than the page holds.
ListPage<DriveItem> itemPageOf(const QJsonObject& body, const Clock& clock, const char* area, qsizetype limit)
{
    ListPage<DriveItem> page;
    page.items
        = readableData(body, area, limit, [&clock](const QJsonObject& element) { return driveItemOf(element, clock); });
    page.pagination = paginationOf(body);
    return page;
}

} // namespace korvane::collaboration_lists

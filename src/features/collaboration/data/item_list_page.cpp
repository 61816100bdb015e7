#include "features/collaboration/data/item_list_page.h"

#include "core/common/json_reader.h"
#include "features/collaboration/data/collaboration_json.h"
#include "features/files/data/drive_item_dto.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"

#include <QLoggingCategory>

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

void forEachReadable(
    const QJsonObject& body, const char* area, qsizetype limit, const std::function<void(const QJsonObject&)>& read)
{
    for (const QJsonObject& element : collaboration_json::dataObjects(body, limit)) {
        try {
            read(element);
        } catch (const json::JsonFormatError& error) {
            qCWarning(lcCollaborationLists) << area << "element illisible ignore :" << error.what();
        }
    }
}

DriveItem driveItemOf(const QJsonObject& json, const Clock& clock)
{
    return DriveItemDto::fromJson(json, clock).toDomain(clock);
}

ListPage<DriveItem> itemPageOf(const QJsonObject& body, const Clock& clock, const char* area, qsizetype limit)
{
    ListPage<DriveItem> page;
    forEachReadable(body, area, limit, [&](const QJsonObject& element) { page.items.append(driveItemOf(element, clock)); });
    page.pagination = paginationOf(body);
    return page;
}

} // namespace korvane::collaboration_lists

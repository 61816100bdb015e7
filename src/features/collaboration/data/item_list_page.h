#pragma once

#include "services/network/query_params.h"
#include "shared_models/drive_item.h"
#include "shared_models/pagination.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;

// One page of a list answer: its elements and its paging block when it sent one.
template <typename T>
struct ListPage {
    QList<T> items;
    std::optional<Pagination> pagination;
};

// A further page may exist exactly when the service said so and the page brought
// something: a service that clamps the page number answers the last page again, and an
// empty page ends the paging rather than looping on it.
template <typename T>
bool hasFurtherPage(const ListPage<T>& page)
{
    return page.pagination && page.pagination->page < page.pagination->totalPages && !page.items.isEmpty();
}

namespace collaboration_lists {

// GET `path` with `query`; the body as an object (a missing body reads as empty).
// HTTP client errors are thrown as Failures.
QCoro::Task<QJsonObject> fetchBody(HttpClient& client, QString path, QueryParams query);

// The paging block, read only when it is an object.
std::optional<Pagination> paginationOf(const QJsonObject& body);

// The first `limit` JSON objects of "data" (the page size asked for) each read by `read`;
// an element that cannot be read (an item without id, a value of the wrong type) is
// logged and skipped, so one bad entry neither empties the list nor leaves a page
// waiting forever.
void forEachReadable(
    const QJsonObject& body, const char* area, qsizetype limit, const std::function<void(const QJsonObject&)>& read);

// A DriveItem from the service's JSON (throws json::JsonFormatError without an id).
DriveItem driveItemOf(const QJsonObject& json, const Clock& clock);

ListPage<DriveItem> itemPageOf(const QJsonObject& body, const Clock& clock, const char* area, qsizetype limit);

} // namespace collaboration_lists

} // namespace korvane

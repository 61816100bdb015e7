#pragma once

#include "core/common/readable_entries.h"
#include "features/collaboration/data/collaboration_json.h"
#include "services/network/query_params.h"
#include "shared_models/drive_item.h"
#include "shared_models/pagination.h"
#include "shared_models/unreadable_answer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcCollaborationLists)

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

// The first `limit` readable entries of "data" each read by `read`: a list holds the
// page asked for, since a service that answers a page of 30 with 100 000 entries would
// otherwise have them all read, kept and drawn. An entry that cannot be read (an item
// without id, a value of the wrong type) is logged and left out, so one bad entry
// neither costs the others nor leaves a page waiting forever; a page of which none can
// be read is an unreadable answer (a Failure), not an empty list.
template <typename Read>
auto readableData(const QJsonObject& body, const char* what, qsizetype limit, Read&& read)
{
    return readingAnswer([&] {
        return json::readableEntries(
            collaboration_json::dataList(body), lcCollaborationLists, what, std::forward<Read>(read), limit);
    });
}

// A DriveItem from the service's JSON (throws json::JsonFormatError without an id).
DriveItem driveItemOf(const QJsonObject& json, const Clock& clock);

ListPage<DriveItem> itemPageOf(const QJsonObject& body, const Clock& clock, const char* area, qsizetype limit);

} // namespace collaboration_lists

} // namespace korvane

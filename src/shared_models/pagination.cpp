/*
 * Reads the two paging members from JSON, each falling back to the struct's own default.
 */
#include "shared_models/pagination.h"

#include "core/common/json_reader.h"

namespace korvane {

Pagination Pagination::fromJson(const QJsonObject& pagination)
{
    Pagination p;
    p.page = json::int64(pagination, u"page", 1);
    p.totalPages = json::int64(pagination, u"totalPages", 0);
    return p;
}

} // namespace korvane

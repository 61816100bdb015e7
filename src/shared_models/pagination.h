#pragma once

#include <QJsonObject>

namespace korvane {

// The paging block of a list answer ("pagination"). Only the page number and the page
// count are kept; size and total are read by the lists that need them.
struct Pagination {
    qint64 page = 1;
    qint64 totalPages = 0;

    // Absent or wrongly typed values give the defaults (page 1, no pages).
    static Pagination fromJson(const QJsonObject& pagination);

    bool operator==(const Pagination&) const = default;
};

} // namespace korvane

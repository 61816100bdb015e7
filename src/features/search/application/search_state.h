#pragma once

#include "features/search/domain/search_filters.h"
#include "features/search/domain/search_hit.h"
#include "shared_models/failure.h"

#include <QList>
#include <QString>
#include <variant>

namespace korvane {

// No search: the query is shorter than two characters.
struct SearchIdle {
    bool operator==(const SearchIdle&) const = default;
};
struct SearchLoading {
    QString query;
    bool operator==(const SearchLoading&) const = default;
};
// The answer of the latest request, hits in the service's order, with the scope that
// was asked for (also when a drive search went across drives for want of a drive).
struct SearchResults {
    QString query;
    QList<SearchHit> hits;
    SearchScope scope = SearchScope::drive;
    bool operator==(const SearchResults&) const = default;
};
struct SearchError {
    Failure failure;
    bool operator==(const SearchError& other) const { return failure == other.failure; }
};

using SearchState = std::variant<SearchIdle, SearchLoading, SearchResults, SearchError>;

} // namespace korvane

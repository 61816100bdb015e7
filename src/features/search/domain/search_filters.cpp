/*
 * Builds changed filter sets without touching the one they start from: each method copies the
 * whole struct, replaces one optional in the copy and returns it, so calls can be chained to set
 * several fields.
 */
#include "features/search/domain/search_filters.h"

namespace korvane {

SearchFilters SearchFilters::withType(std::optional<QString> value) const
{
    SearchFilters copy = *this;
    copy.type = std::move(value);
    return copy;
}

SearchFilters SearchFilters::withTag(std::optional<QString> value) const
{
    SearchFilters copy = *this;
    copy.tag = std::move(value);
    return copy;
}

SearchFilters SearchFilters::withOwnerId(std::optional<QString> value) const
{
    SearchFilters copy = *this;
    copy.ownerId = std::move(value);
    return copy;
}

SearchFilters SearchFilters::withFrom(std::optional<QDateTime> value) const
{
    SearchFilters copy = *this;
    copy.from = std::move(value);
    return copy;
}

} // namespace korvane

#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

enum class SearchScope { drive, global };

// The filters of a search across drives; all absent by default. The with… copies set
// one field and keep the others: passing std::nullopt clears that field, while a field
// whose copy is not called keeps its value.
struct SearchFilters {
    // A MIME type or a prefix of one ("image/").
    std::optional<QString> type;
    std::optional<QString> tag;
    // The signed-in user's subject, for the user's own files only.
    std::optional<QString> ownerId;
    // Items changed since then.
    std::optional<QDateTime> from;

    SearchFilters withType(std::optional<QString> value) const;
    SearchFilters withTag(std::optional<QString> value) const;
    SearchFilters withOwnerId(std::optional<QString> value) const;
    SearchFilters withFrom(std::optional<QDateTime> value) const;

    bool operator==(const SearchFilters&) const = default;
};

} // namespace korvane

#pragma once

namespace korvane {

enum class SortField { name, updatedAt, sizeBytes };
enum class SortDirection { asc, desc };

// How the file browser orders a folder's items; kept across runs in the preferences.
struct FilesSortState {
    SortField field = SortField::name;
    SortDirection direction = SortDirection::asc;

    bool operator==(const FilesSortState&) const = default;
};

} // namespace korvane

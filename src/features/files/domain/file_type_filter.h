#pragma once

namespace korvane {

struct DriveItem;

// The categories of the file browser's type filter, in their declared order.
enum class FileTypeFilter {
    documents,
    photos,
    videos,
    archives,
    audio,
};

// Whether a file belongs to the category, by its MIME type first, else by the extension
// of its name. Folders never match.
bool fileTypeFilterMatches(FileTypeFilter filter, const DriveItem& item);

} // namespace korvane

#pragma once

#include <QStringList>

namespace korvane {

// What a folder upload did: folders created (the top one included), files handed to the
// queue, and the local paths skipped or failed, in the order met.
struct FolderUploadResult {
    int foldersCreated = 0;
    int filesQueued = 0;
    QStringList failedPaths;

    bool operator==(const FolderUploadResult&) const = default;
};

} // namespace korvane

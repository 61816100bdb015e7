#pragma once

#include <QString>

namespace korvane {

enum class FolderTreeRemoval {
    removed, // the folder and everything below it are gone
    absent, // there was nothing at the path
    refused, // the path is a symbolic link or not a folder: nothing was touched
    failed, // something below could not be removed (what could be is gone)
};

// Deletes the folder at an absolute path with everything below it, without ever
// following a symbolic link: a link found inside is removed itself, never what it
// points to, and the folder given must not be a link. Nothing on another file system
// (a mount point inside the folder) is entered or removed. Each level is opened
// relative to its parent, so a folder swapped for a link meanwhile is not followed.
FolderTreeRemoval removeFolderTree(const QString& path);

} // namespace korvane

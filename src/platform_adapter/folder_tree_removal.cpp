/*
 * Removes a folder tree depth first, working through open folder descriptors. removeFolderTree()
 * checks and opens the top folder, emptyFolderTree() calls itself for each subfolder, and
 * listFolderNames() supplies the names at each level. An entry that cannot be removed does not
 * stop the others: it makes the result false, so the folders above it stay and the caller gets
 * failed.
 */
#include "platform_adapter/folder_tree_removal.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {

namespace {

// O_NOFOLLOW makes the open fail when the last part of the path is a link, O_DIRECTORY when it is
// not a folder; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in an open folder, read before anything is removed from it.
bool listFolderNames(int folder, std::vector<std::string>& names)
{
    // closedir() also closes the descriptor its stream was made from, so the stream gets a
    // duplicate and the caller's folder stays open for the removals.
    const int listing = ::dup(folder);
    if (listing < 0)
        return false;
    DIR* stream = ::fdopendir(listing);
    if (!stream) {
        ::close(listing);
        return false;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(stream);
    return true;
}

// Empties the open folder; false when anything stays.
bool emptyFolderTree(int folder, dev_t device)
{
    std::vector<std::string> names;
    if (!listFolderNames(folder, names))
        return false;
    bool complete = true;
    for (const std::string& name : names) {
        struct stat info { };
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since the listing is gone as wanted; after any other error it
            // counts as staying.
            complete = complete && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // Files, links, sockets: the entry itself goes, whatever a link points at.
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
                complete = false;
            continue;
        }
        if (info.st_dev != device) {
            complete = false;
            continue;
        }
        const int child = ::openat(folder, name.c_str(), kDirectoryOpenFlags);
        if (child < 0) {
            complete = false;
            continue;
        }
        struct stat opened { };
        // The folder listed must be the folder opened, not something put in its place.
        const bool same = ::fstat(child, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
        // The descriptor of each level stays open until the recursion returns, so the depth that
        // can be handled is bounded by the process's limit on open files.
        const bool emptied = same && emptyFolderTree(child, device);
        ::close(child);
        if (!emptied || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
            complete = false;
    }
    return complete;
}

} // namespace

FolderTreeRemoval removeFolderTree(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return FolderTreeRemoval::refused;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT ? FolderTreeRemoval::absent : FolderTreeRemoval::failed;
    if (!S_ISDIR(info.st_mode))
        return FolderTreeRemoval::refused;
    const int folder = ::open(encoded.constData(), kDirectoryOpenFlags);
    // These two errors mean a link or a non-folder took the place of the folder after lstat() saw
    // it.
    if (folder < 0)
        return errno == ELOOP || errno == ENOTDIR ? FolderTreeRemoval::refused : FolderTreeRemoval::failed;
    struct stat opened { };
    const bool same = ::fstat(folder, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
    const bool emptied = same && emptyFolderTree(folder, opened.st_dev);
    ::close(folder);
    if (!same)
        return FolderTreeRemoval::refused;
    if (!emptied || ::rmdir(encoded.constData()) != 0)
        return FolderTreeRemoval::failed;
    return FolderTreeRemoval::removed;
}

} // namespace korvane

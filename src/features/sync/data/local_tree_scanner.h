#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class LocalTreeListing;

struct LocalTreeEntry {
    QString path;
    bool isDirectory = false;
    qint64 size = 0; // 0 for a folder
    qint64 mtimeMs = 0; // milliseconds since the epoch, rounded down

    bool operator==(const LocalTreeEntry&) const = default;
};

// Lists a folder tree with the system's directory calls rather than QDirIterator: a
// sync folder may hold hundreds of thousands of files, and the mirror scans it on start
// and after every lost event. Links are reported neither as files nor as folders and
// never followed.
class LocalTreeScanner {
public:
    enum class Detail {
        // Folders only: what a watcher needs to cover a tree.
        folders,
        // Kinds only, from the directory entries where the file system gives them.
        kinds,
        // Sizes and modification times too (one stat per entry).
        stat,
    };
    using Visitor = std::function<void(const LocalTreeEntry& entry)>;
    using LinkVisitor = std::function<void(const QString& path)>;
    using FolderVisitor = std::function<void(const QString& folder)>;

    // Every entry below root (not root itself), a folder before its content. Answers
    // false when root cannot be read; unreadable folders below it are passed over.
    // Symbolic links met on the way go to skippedLink, when given.
    static bool scan(const QString& root, Detail detail, const Visitor& visit, const LinkVisitor& skippedLink = {});
    // Every file and folder below root into a listing (kinds only, links left out, a
    // folder before its content), each folder below root shown to beforeListing, on the
    // calling thread, before its entries are read: a watcher that watches it there misses
    // nothing made in it while the walk goes on. A tree of many folders is read on
    // another thread meanwhile, and by the calling thread when it has no folder left to
    // show; the listing is filled by those two until this answers.
    // Answers false when root cannot be read.
    static bool listTree(const QString& root, LocalTreeListing& into, const FolderVisitor& beforeListing = {});
    static std::vector<LocalTreeEntry> list(const QString& root, Detail detail = Detail::stat);
    // Size and time of a regular file, absent for anything else.
    static std::optional<LocalTreeEntry> statFile(const QString& path);
};

} // namespace korvane

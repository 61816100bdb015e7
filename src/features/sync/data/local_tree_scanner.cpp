#include "features/sync/data/local_tree_scanner.h"

#include "features/sync/data/local_tree_listing.h"

#include <QFile>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {

namespace {

qint64 treeScanMtimeMs(const struct stat& info)
{
    const qint64 seconds = info.st_mtim.tv_sec;
    const qint64 nanos = info.st_mtim.tv_nsec;
    // Rounded toward negative infinity, as QFileInfo does for the journal's rows.
    qint64 ms = seconds * 1000 + nanos / 1'000'000;
    if (nanos < 0 && nanos % 1'000'000 != 0)
        --ms;
    return ms;
}

unsigned char treeScanTypeOf(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? DT_DIR
        : S_ISREG(info.st_mode)  ? DT_REG
        : S_ISLNK(info.st_mode)  ? DT_LNK
                                 : DT_UNKNOWN;
}

// The folders being read, one buffer per depth of the walk: entries come straight from
// getdents64, which spares the two calls and the allocation fdopendir makes per folder.
class TreeWalkBuffers {
public:
    static constexpr std::size_t kSize = std::size_t(32) << 10;

    char* at(std::size_t depth)
    {
        while (m_buffers.size() <= depth)
            m_buffers.emplace_back(new char[kSize]);
        return m_buffers[depth].get();
    }

private:
    std::vector<std::unique_ptr<char[]>> m_buffers;
};

// The one walk of every scan, depth first over an open folder, which it closes. For each
// entry, sink.entry(folder, prefix, name, type, info) says whether to go down into it
// (folders only); info is given when wantStat or when the directory entry did not tell
// the kind. sink.enter(path) is called for each folder gone down into before its
// entries are read, and answers its handle.
template <typename Sink>
void walkTreeFolder(int dirFd, const QByteArray& prefix, typename Sink::Folder folder, bool wantStat, Sink& sink,
    TreeWalkBuffers& buffers, std::size_t depth)
{
    char* const buffer = buffers.at(depth);
    for (;;) {
        // An error ends the folder's listing, as it ends readdir's.
        const ssize_t read = getdents64(dirFd, buffer, TreeWalkBuffers::kSize);
        if (read <= 0)
            break;
        for (ssize_t offset = 0; offset < read;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            struct stat info { };
            const bool statted = wantStat || type == DT_UNKNOWN;
            if (statted) {
                if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = treeScanTypeOf(info);
            }
            if (!sink.entry(folder, prefix, name, type, statted ? &info : nullptr))
                continue;
            const QByteArray path = prefix + '/' + name;
            const int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0)
                walkTreeFolder(childFd, path, sink.enter(path), wantStat, sink, buffers, depth + 1);
        }
    }
    close(dirFd);
}

// Every entry as a LocalTreeEntry, to the scan's visitor.
struct TreeScanVisitSink {
    using Folder = int;
    LocalTreeScanner::Detail detail;
    const LocalTreeScanner::Visitor& visit;
    const LocalTreeScanner::LinkVisitor& skippedLink;

    bool entry(Folder, const QByteArray& prefix, const char* name, unsigned char type, const struct stat* info)
    {
        if (type == DT_LNK && skippedLink)
            skippedLink(QFile::decodeName(prefix + '/' + name));
        if (type != DT_DIR && (type != DT_REG || detail == LocalTreeScanner::Detail::folders))
            return false;
        LocalTreeEntry found;
        found.path = QFile::decodeName(prefix + '/' + name);
        found.isDirectory = type == DT_DIR;
        if (info) {
            found.size = found.isDirectory ? 0 : qint64(info->st_size);
            found.mtimeMs = treeScanMtimeMs(*info);
        }
        visit(found);
        return found.isDirectory;
    }
    Folder enter(const QByteArray&) { return 0; }
};

// Every file and folder into a listing, each folder shown to the caller before its
// entries are read.
struct TreeListingSink {
    using Folder = std::uint32_t;
    LocalTreeListing& listing;
    const LocalTreeScanner::FolderVisitor& beforeListing;

    bool entry(Folder folder, const QByteArray&, const char* name, unsigned char type, const struct stat*)
    {
        if (type != DT_DIR && type != DT_REG)
            return false;
        listing.addEntry(folder, name, type == DT_DIR);
        return type == DT_DIR;
    }
    Folder enter(const QByteArray& path)
    {
        if (beforeListing)
            beforeListing(QFile::decodeName(path));
        return listing.addFolder(path);
    }
};

// The root as the walk's prefix: no trailing separator, and empty for "/" itself.
QByteArray treeScanPrefix(const QString& root)
{
    QByteArray prefix = QFile::encodeName(root);
    while (prefix.size() > 1 && prefix.endsWith('/'))
        prefix.chop(1);
    return prefix;
}

} // namespace

bool LocalTreeScanner::scan(const QString& root, Detail detail, const Visitor& visit, const LinkVisitor& skippedLink)
{
    const QByteArray prefix = treeScanPrefix(root);
    const int fd = open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    TreeScanVisitSink sink { detail, visit, skippedLink };
    TreeWalkBuffers buffers;
    walkTreeFolder(fd, prefix == "/" ? QByteArray() : prefix, 0, detail == Detail::stat, sink, buffers, 0);
    return true;
}

bool LocalTreeScanner::listTree(const QString& root, LocalTreeListing& into, const FolderVisitor& beforeListing)
{
    const QByteArray prefix = treeScanPrefix(root);
    const int fd = open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray top = prefix == "/" ? QByteArray() : prefix;
    TreeListingSink sink { into, beforeListing };
    TreeWalkBuffers buffers;
    walkTreeFolder(fd, top, into.addFolder(top), false, sink, buffers, 0);
    return true;
}

std::vector<LocalTreeEntry> LocalTreeScanner::list(const QString& root, Detail detail)
{
    std::vector<LocalTreeEntry> entries;
    scan(root, detail, [&entries](const LocalTreeEntry& entry) { entries.push_back(entry); });
    return entries;
}

std::optional<LocalTreeEntry> LocalTreeScanner::statFile(const QString& path)
{
    struct stat info { };
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return LocalTreeEntry { path, false, qint64(info.st_size), treeScanMtimeMs(info) };
}

} // namespace korvane

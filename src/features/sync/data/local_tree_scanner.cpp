#include "features/sync/data/local_tree_scanner.h"

#include "features/sync/data/beside_caller_thread.h"
#include "features/sync/data/local_tree_listing.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// Each entry of an open folder but "." and "..", read with getdents64 into buffer:
// each(name, type) with the type the folder gives (DT_UNKNOWN where the file system does
// not say). An error ends the folder's listing, as it ends readdir's.
template <typename Each> void forEachFolderEntry(int fd, char* buffer, std::size_t size, Each&& each)
{
    for (;;) {
        const ssize_t read = getdents64(fd, buffer, size);
        if (read <= 0)
            return;
        for (ssize_t offset = 0; offset < read;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            each(name, entry->d_type);
        }
    }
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

// The walk of every scan, depth first over an open folder, which it closes. For each
// entry, sink.entry(prefix, name, type, info) says whether to go down into it (folders
// only); info is given when wantStat or when the directory entry did not tell the kind.
template <typename Sink>
void walkTreeFolder(
    int dirFd, const QByteArray& prefix, bool wantStat, Sink& sink, TreeWalkBuffers& buffers, std::size_t depth)
{
    forEachFolderEntry(dirFd, buffers.at(depth), TreeWalkBuffers::kSize, [&](const char* name, unsigned char type) {
        struct stat info { };
        const bool statted = wantStat || type == DT_UNKNOWN;
        if (statted) {
            if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            type = treeScanTypeOf(info);
        }
        if (!sink.entry(prefix, name, type, statted ? &info : nullptr))
            return;
        const int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd >= 0)
            walkTreeFolder(childFd, prefix + '/' + name, wantStat, sink, buffers, depth + 1);
    });
    close(dirFd);
}

// Every entry as a LocalTreeEntry, to the scan's visitor.
struct TreeScanVisitSink {
    LocalTreeScanner::Detail detail;
    const LocalTreeScanner::Visitor& visit;
    const LocalTreeScanner::LinkVisitor& skippedLink;

    bool entry(const QByteArray& prefix, const char* name, unsigned char type, const struct stat* info)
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
};

// A folder below the walk's root, opened relative to the root's handle with no link
// followed on the way: a folder of the tree replaced by a link while the walk goes on
// must not bring another tree's entries into the listing.
int openBelowRoot(int rootFd, const QByteArray& relative)
{
    open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how);
    // Older kernels lack the call; a rename met on the way asks to try again.
    if (fd >= 0 || (errno != ENOSYS && errno != EAGAIN))
        return int(fd);
    int at = rootFd;
    qsizetype from = 0;
    for (;;) {
        const qsizetype slash = relative.indexOf('/', from);
        const QByteArray part = relative.mid(from, slash < 0 ? -1 : slash - from);
        const int next = openat(at, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (at != rootFd)
            close(at);
        if (next < 0 || slash < 0)
            return next;
        at = next;
        from = slash + 1;
    }
}

// The walk of LocalTreeScanner::listTree. Each folder below the root is shown to the
// caller, on the caller's thread, before it is opened and read: a watcher that watches
// it there misses nothing made in it while the walk goes on. A tree of many folders is
// read on a thread of its own while the caller goes on with the folders found so far,
// so that the caller's work per folder (a watch, which costs the system about as much
// as reading the folder) and the reading overlap; a caller with nothing left to show
// reads shown folders too, rather than wait for the reading thread to end alone.
class TreeListingWalk {
public:
    TreeListingWalk(int rootFd, QByteArray top, LocalTreeListing& into, const LocalTreeScanner::FolderVisitor& shown)
        : m_rootFd(rootFd)
        , m_top(std::move(top))
        , m_into(into)
        , m_shown(shown)
    {
    }

    void run()
    {
        Reading& reading = m_callerReading;
        std::deque<QByteArray> waiting;
        if (listFolder(m_top, reading))
            addRead(m_top, reading);
        waiting.insert(waiting.end(), reading.found.begin(), reading.found.end());
        while (!waiting.empty()) {
            // Below this, a thread costs more than it spares.
            if (m_shown && waiting.size() >= kSharedFrom) {
                runShared(std::move(waiting));
                return;
            }
            const QByteArray folder = std::move(waiting.front());
            waiting.pop_front();
            if (m_shown)
                m_shown(QFile::decodeName(folder));
            if (listFolder(folder, reading))
                addRead(folder, reading);
            waiting.insert(waiting.end(), reading.found.begin(), reading.found.end());
        }
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t(32) << 10;
    static constexpr std::size_t kSharedFrom = 16;
    // Found folders go to the caller by groups of this many while a folder is read.
    static constexpr std::size_t kHandOver = 64;

    // What one thread has read of the folder it reads.
    struct Reading {
        const std::unique_ptr<char[]> buffer { new char[kBufferSize] };
        LocalTreeListing::FolderEntries entries;
        std::vector<QByteArray> found;
        std::uint32_t folder = 0;
        bool folderAdded = false;
    };

    // The root (the walk's top) or a folder below it, read into reading: its entries, and
    // its folders' paths to found. Answers whether it could be opened.
    bool listFolder(const QByteArray& path, Reading& reading)
    {
        reading.found.clear();
        reading.folderAdded = false;
        int fd = m_rootFd;
        if (path.size() != m_top.size()) {
            fd = openBelowRoot(m_rootFd, path.mid(m_top.size() + 1));
            if (fd < 0)
                return false;
        }
        const auto closeFolder = qScopeGuard([this, fd] {
            if (fd != m_rootFd)
                close(fd);
        });
        forEachFolderEntry(fd, reading.buffer.get(), kBufferSize, [&](const char* name, unsigned char type) {
            if (type == DT_UNKNOWN) {
                struct stat info { };
                if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    return;
                type = treeScanTypeOf(info);
            }
            if (type != DT_DIR && type != DT_REG)
                return;
            reading.entries.add(name, type == DT_DIR);
            if (type == DT_DIR) {
                reading.found.push_back(path + '/' + name);
                if (m_sharing && reading.found.size() >= kHandOver)
                    handOverFound(path, reading);
            }
        });
        return true;
    }

    // What reading holds so far into the listing, its folder first: a folder's entries
    // go in before any folder found in it is handed over, so that the listing holds a
    // folder before its content whichever thread reads it.
    void addRead(const QByteArray& path, Reading& reading)
    {
        if (!reading.folderAdded) {
            reading.folder = m_into.addFolder(path);
            reading.folderAdded = true;
        }
        m_into.addEntries(reading.folder, reading.entries);
    }

    // While the walk is shared, what a thread found in a large folder goes to the caller
    // before the folder is read to its end.
    void handOverFound(const QByteArray& path, Reading& reading)
    {
        {
            const std::lock_guard adding(m_listingMutex);
            addRead(path, reading);
        }
        const std::lock_guard lock(m_mutex);
        m_toShow.insert(m_toShow.end(), std::make_move_iterator(reading.found.begin()),
            std::make_move_iterator(reading.found.end()));
        m_unread += reading.found.size();
        reading.found.clear();
        m_shownWaits.notify_one();
    }

    // The caller shows folders and hands them over to be read; the reading thread reads
    // them and hands back the folders it finds, and so does the caller while it has
    // nothing to show. Every folder is shown before it is read.
    void runShared(std::deque<QByteArray> waiting)
    {
        m_sharing = true;
        m_unread = waiting.size();
        m_toShow = std::move(waiting);
        std::exception_ptr readFailure;
        std::thread reader = startBesideCaller([this, &readFailure] {
            try {
                readShownFolders();
            } catch (...) {
                readFailure = std::current_exception();
                const std::lock_guard lock(m_mutex);
                m_done = true;
                m_shownWaits.notify_one();
            }
        });
        try {
            showFolders();
        } catch (...) {
            {
                const std::lock_guard lock(m_mutex);
                m_done = true;
                m_readerWaits.notify_one();
            }
            reader.join();
            throw;
        }
        reader.join();
        if (readFailure)
            std::rethrow_exception(readFailure);
    }

    void showFolders()
    {
        std::deque<QByteArray> batch;
        for (;;) {
            QByteArray folder;
            {
                std::unique_lock lock(m_mutex);
                m_shownWaits.wait(lock, [this] { return m_done || !m_toShow.empty() || !m_toRead.empty(); });
                if (m_done)
                    return;
                if (m_toShow.empty()) {
                    folder = std::move(m_toRead.front());
                    m_toRead.pop_front();
                } else {
                    batch.swap(m_toShow);
                }
            }
            if (batch.empty()) {
                readShared(folder, m_callerReading, true);
                continue;
            }
            for (QByteArray& shown : batch) {
                m_shown(QFile::decodeName(shown));
                const std::lock_guard lock(m_mutex);
                m_toRead.push_back(std::move(shown));
                // The reader waits only for an empty queue.
                if (m_toRead.size() == 1)
                    m_readerWaits.notify_one();
            }
            batch.clear();
        }
    }

    void readShownFolders()
    {
        Reading reading;
        for (;;) {
            QByteArray folder;
            {
                std::unique_lock lock(m_mutex);
                m_readerWaits.wait(lock, [this] { return m_done || !m_toRead.empty(); });
                if (m_done)
                    return;
                folder = std::move(m_toRead.front());
                m_toRead.pop_front();
            }
            readShared(folder, reading, false);
        }
    }

    // A shown folder read by either thread while the walk is shared.
    void readShared(const QByteArray& folder, Reading& reading, bool byCaller)
    {
        if (listFolder(folder, reading)) {
            const std::lock_guard adding(m_listingMutex);
            addRead(folder, reading);
        }
        const std::lock_guard lock(m_mutex);
        const bool foundAny = !reading.found.empty();
        m_toShow.insert(m_toShow.end(), std::make_move_iterator(reading.found.begin()),
            std::make_move_iterator(reading.found.end()));
        m_unread += reading.found.size();
        // Every folder found is read: nothing is left to show.
        if (--m_unread == 0) {
            m_done = true;
            m_shownWaits.notify_one();
            m_readerWaits.notify_one();
            return;
        }
        // Woken for nothing to show, the caller would cost this thread a wake-up call per
        // folder read; the caller itself looks again before it waits.
        if (foundAny && !byCaller)
            m_shownWaits.notify_one();
    }

    const int m_rootFd;
    const QByteArray m_top;
    LocalTreeListing& m_into;
    const LocalTreeScanner::FolderVisitor& m_shown;
    Reading m_callerReading;
    bool m_sharing = false;
    // The listing's, taken apart from the queues' so that adding to the listing (which
    // touches new pages) never holds up the caller's handing over of shown folders.
    std::mutex m_listingMutex;
    std::mutex m_mutex;
    // Found, to be shown by the caller.
    std::deque<QByteArray> m_toShow;
    std::condition_variable m_shownWaits;
    // Shown, to be read.
    std::deque<QByteArray> m_toRead;
    std::condition_variable m_readerWaits;
    // Found and not read yet.
    std::size_t m_unread = 0;
    bool m_done = false;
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
    walkTreeFolder(fd, prefix == "/" ? QByteArray() : prefix, detail == Detail::stat, sink, buffers, 0);
    return true;
}

bool LocalTreeScanner::listTree(const QString& root, LocalTreeListing& into, const FolderVisitor& beforeListing)
{
    const QByteArray prefix = treeScanPrefix(root);
    const int fd = open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    TreeListingWalk walk(fd, prefix == "/" ? QByteArray() : prefix, into, beforeListing);
    try {
        walk.run();
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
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

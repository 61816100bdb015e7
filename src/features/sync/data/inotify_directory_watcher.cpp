#include "features/sync/data/inotify_directory_watcher.h"

#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/sync_log.h"

#include <QFile>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace korvane {

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Entries leaving or coming into the root's parent; only the root's name is looked at.
constexpr uint32_t kParentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK;

} // namespace

InotifyDirectoryWatcher::InotifyDirectoryWatcher(Options options, QObject* parent)
    : DirectoryWatcher(parent)
    , m_options(options)
{
}

InotifyDirectoryWatcher::InotifyDirectoryWatcher(QObject* parent)
    : InotifyDirectoryWatcher(Options {}, parent)
{
}

InotifyDirectoryWatcher::~InotifyDirectoryWatcher()
{
    unwatch();
}

bool InotifyDirectoryWatcher::watch(const QString& root)
{
    unwatch();
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        Q_EMIT failed(QStringLiteral("inotify indisponible: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_root = root;
    while (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
    if (!addWatch(m_root)) {
        unwatch();
        return false;
    }
    watchRootName();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyDirectoryWatcher::readEvents);
    watchWholeTree();
    return true;
}

void InotifyDirectoryWatcher::unwatch()
{
    m_notifier.reset();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_parentWatch = -1;
    m_rootName.clear();
    m_pathByWatch.clear();
    m_watchByPath.clear();
    m_root.clear();
    m_movedAwayFolders.clear();
    m_limitReported = false;
    m_listing.reset();
}

std::optional<LocalTreeListing> InotifyDirectoryWatcher::takeListing()
{
    return std::exchange(m_listing, std::nullopt);
}

bool InotifyDirectoryWatcher::addWatch(const QString& folder)
{
    // A slot of the limit's signal may have stopped the watcher in the middle of a walk.
    if (m_fd < 0)
        return false;
    if (m_watchByPath.contains(folder))
        return true;
    if (m_options.maxWatches > 0 && m_pathByWatch.size() >= m_options.maxWatches) {
        reportLimit();
        return false;
    }
    // The root may be a link to the folder (a sync folder kept on another disk): it is
    // followed, as the lock and the walk follow it. Links below it are not.
    const uint32_t mask = folder == m_root ? (kWatchMask & ~uint32_t(IN_DONT_FOLLOW)) : kWatchMask;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask);
    if (wd < 0) {
        if (errno == ENOSPC)
            reportLimit();
        else if (errno != ENOENT && errno != ENOTDIR)
            qCWarning(lcLocalSync) << "surveillance du dossier impossible:" << folder << std::strerror(errno);
        return false;
    }
    // The kernel hands back the same descriptor for a folder reached by another path
    // (a folder moved within the tree): the newer path is the right one.
    const QString previous = m_pathByWatch.value(wd);
    if (!previous.isEmpty())
        m_watchByPath.remove(previous);
    m_pathByWatch.insert(wd, folder);
    m_watchByPath.insert(folder, wd);
    return true;
}

void InotifyDirectoryWatcher::watchRootName()
{
    const int slash = int(m_root.lastIndexOf(QLatin1Char('/')));
    if (slash < 0 || slash == m_root.size() - 1)
        return;
    const QString parent = slash == 0 ? QStringLiteral("/") : m_root.left(slash);
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(parent).constData(), kParentMask);
    // Without it the root's loss is found at the next pull, as before: not worth a rescan.
    if (wd < 0) {
        qCInfo(lcLocalSync) << "dossier parent non surveille:" << parent << std::strerror(errno);
        return;
    }
    m_parentWatch = wd;
    m_rootName = QFile::encodeName(m_root.mid(slash + 1));
}

void InotifyDirectoryWatcher::reportLimit()
{
    // Once per watch: the rescan it triggers covers the whole root.
    if (m_limitReported)
        return;
    m_limitReported = true;
    qCWarning(lcLocalSync) << "limite de surveillance atteinte, des changements echappent au suivi:" << m_root;
    Q_EMIT rescanNeeded(Trouble::watchLimit);
}

void InotifyDirectoryWatcher::watchWholeTree()
{
    // Each folder is watched before its entries are read: what is made in it meanwhile
    // is either in the listing or reported as an event, and a folder made in it is
    // watched when its event is read. The listing spares the look that follows a second
    // walk of the tree.
    const int fd = m_fd;
    LocalTreeListing listing(m_root);
    const bool listed
        = LocalTreeScanner::listTree(m_root, listing, [this](const QString& folder) { addWatch(folder); });
    if (m_fd == fd)
        m_listing = listed ? std::optional(std::move(listing)) : std::nullopt;
}

void InotifyDirectoryWatcher::watchTree(const QString& folder, bool reportContent)
{
    if (!reportContent) {
        LocalTreeScanner::scan(
            folder, LocalTreeScanner::Detail::folders, [this](const LocalTreeEntry& entry) { addWatch(entry.path); });
        return;
    }
    // Each folder is watched before it is read, as in the first walk: a file made in it
    // between the two would otherwise be neither listed nor reported. Listed first,
    // reported after: a slot may stop the watcher.
    LocalTreeListing listing(folder);
    LocalTreeScanner::listTree(folder, listing, [this](const QString& below) { addWatch(below); });
    const int fd = m_fd;
    listing.visit([this, fd](const LocalTreeEntry& entry) {
        if (m_fd == fd)
            Q_EMIT changed(EventKind::added, entry.path, entry.isDirectory);
    });
}

void InotifyDirectoryWatcher::dropWatchesUnder(const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = m_watchByPath.begin(); it != m_watchByPath.end();) {
        if (it.key() == folder || it.key().startsWith(prefix)) {
            inotify_rm_watch(m_fd, it.value());
            m_pathByWatch.remove(it.value());
            it = m_watchByPath.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyDirectoryWatcher::readEvents()
{
    alignas(inotify_event) std::array<char, 64 * 1024> buffer {};
    const int fd = m_fd;
    while (m_fd == fd && fd >= 0) {
        const ssize_t length = read(fd, buffer.data(), buffer.size());
        if (length <= 0) {
            if (length < 0 && errno != EAGAIN && errno != EINTR)
                Q_EMIT failed(QStringLiteral("lecture des evenements impossible: ")
                    + QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        for (ssize_t offset = 0; offset < length && m_fd == fd;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                qCWarning(lcLocalSync) << "file d'evenements debordee, nouvel examen du dossier:" << m_root;
                // Folders made during the loss have no watch yet; the rescan that follows
                // takes the listing of the same walk.
                watchWholeTree();
                Q_EMIT rescanNeeded(Trouble::overflow);
                continue;
            }
            if (event->wd == m_parentWatch && m_parentWatch >= 0) {
                if (event->mask & IN_IGNORED)
                    m_parentWatch = -1;
                // The root deleted, moved away, made again or moved back: reported as the
                // root gone, for the owner to look at what the path now holds.
                else if (event->len > 0 && m_rootName == event->name
                    && (event->mask & (IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MOVED_TO)))
                    Q_EMIT changed(EventKind::removed, m_root, true);
                continue;
            }
            if (event->mask & IN_IGNORED) {
                const QString gone = m_pathByWatch.take(event->wd);
                if (!gone.isEmpty() && m_watchByPath.value(gone) == event->wd)
                    m_watchByPath.remove(gone);
                continue;
            }
            const auto folder = m_pathByWatch.constFind(event->wd);
            // The watched folder itself deleted, moved away or unmounted: nothing below
            // it says so on its own when it moved, and its disappearance is no deletion
            // of what it held.
            if (folder != m_pathByWatch.constEnd() && event->len == 0 && folder.value() == m_root
                && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
                Q_EMIT changed(EventKind::removed, m_root, true);
                continue;
            }
            if (folder == m_pathByWatch.constEnd() || event->len == 0)
                continue;
            const QString path = folder.value() + QLatin1Char('/') + QFile::decodeName(event->name);
            const bool isDirectory = event->mask & IN_ISDIR;
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                // A folder moved within the tree brings nothing new: its content keeps
                // its items and follows the folder's own move.
                const bool movedWithin = (event->mask & IN_MOVED_TO) && m_movedAwayFolders.remove(event->cookie);
                Q_EMIT changed(EventKind::added, path, isDirectory);
                if (isDirectory && m_fd == fd) {
                    addWatch(path);
                    watchTree(path, !movedWithin);
                }
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (isDirectory)
                    dropWatchesUnder(path);
                if (isDirectory && (event->mask & IN_MOVED_FROM)) {
                    // Cookies of moves out of the tree never come back; keep the set small.
                    if (m_movedAwayFolders.size() > 1024)
                        m_movedAwayFolders.clear();
                    m_movedAwayFolders.insert(event->cookie);
                }
                Q_EMIT changed(EventKind::removed, path, isDirectory);
            } else if (!isDirectory && (event->mask & (IN_MODIFY | IN_CLOSE_WRITE))) {
                Q_EMIT changed(EventKind::modified, path, false);
            }
        }
    }
}

} // namespace korvane

#include "moc_inotify_directory_watcher.cpp"

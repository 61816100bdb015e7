#include "features/sync/data/local_tree_scanner.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Depth first over an open folder; the caller owns dirFd until it is handed to
// fdopendir here.
void scanFolder(int dirFd, const QByteArray& prefix, LocalTreeScanner::Detail detail,
    const LocalTreeScanner::Visitor& visit, const LocalTreeScanner::LinkVisitor& skippedLink)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        struct stat info { };
        const bool wantStat = detail == LocalTreeScanner::Detail::stat || type == DT_UNKNOWN;
        if (wantStat) {
            if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR
                : S_ISREG(info.st_mode)  ? DT_REG
                : S_ISLNK(info.st_mode)  ? DT_LNK
                                         : DT_UNKNOWN;
        }
        if (type == DT_LNK && skippedLink)
            skippedLink(QFile::decodeName(prefix + '/' + name));
        if (type != DT_DIR && (type != DT_REG || detail == LocalTreeScanner::Detail::folders))
            continue;
        const QByteArray path = prefix + '/' + name;
        LocalTreeEntry found;
        found.path = QFile::decodeName(path);
        found.isDirectory = type == DT_DIR;
        if (wantStat) {
            found.size = found.isDirectory ? 0 : qint64(info.st_size);
            found.mtimeMs = treeScanMtimeMs(info);
        }
        visit(found);
        if (found.isDirectory) {
            const int childFd = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0)
                scanFolder(childFd, path, detail, visit, skippedLink);
        }
    }
    closedir(dir);
}

} // namespace

bool LocalTreeScanner::scan(const QString& root, Detail detail, const Visitor& visit, const LinkVisitor& skippedLink)
{
    QByteArray prefix = QFile::encodeName(root);
    while (prefix.size() > 1 && prefix.endsWith('/'))
        prefix.chop(1);
    const int fd = open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    scanFolder(fd, prefix == "/" ? QByteArray() : prefix, detail, visit, skippedLink);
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

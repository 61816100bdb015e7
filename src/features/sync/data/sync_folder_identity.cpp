#include "features/sync/data/sync_folder_identity.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

std::optional<SyncFolderIdentity> SyncFolderIdentity::of(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    struct stat named { };
    if (::stat(name.constData(), &named) != 0)
        return std::nullopt;
    SyncFolderIdentity identity { quint64(named.st_dev), quint64(named.st_ino) };
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return identity;
    struct stat opened { };
    // Looked at through the descriptor only while it is the folder stat() saw.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        // The kernel writes an int where the request's size says long: the buffer is
        // zeroed and read as the int's bits.
        long generation = 0;
        if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0)
            identity.generation = quint32(generation);
        struct statx extended { };
        if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME)
            && extended.stx_btime.tv_sec >= 0) {
            identity.birth = quint64(extended.stx_btime.tv_sec) * 1000000000ULL + quint64(extended.stx_btime.tv_nsec);
        }
    }
    ::close(fd);
    return identity;
}

bool SyncFolderIdentity::isSameFolderAs(const SyncFolderIdentity& recorded) const
{
    if (*this == recorded)
        return true;
    const bool toldApart = recorded.generation != 0 || recorded.birth != 0;
    return toldApart && inode == recorded.inode && generation == recorded.generation && birth == recorded.birth;
}

} // namespace korvane

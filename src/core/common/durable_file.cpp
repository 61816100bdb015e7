#include "core/common/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace korvane::DurableFile {

namespace {

// File systems without the call answer one of these; they are not disk errors.
bool flushUnsupported(int error)
{
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool flushDescriptorOf(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int flushError = errno;
    ::close(fd);
    return result == 0 || flushUnsupported(flushError);
}

} // namespace

bool flushToDisk(const QString& path)
{
    return flushDescriptorOf(QFile::encodeName(path), O_RDONLY);
}

void flushFolderOf(const QString& path)
{
    flushDescriptorOf(QFile::encodeName(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
}

Placement placeWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Placement::placed;
    if (errno == EEXIST)
        return Placement::occupied;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return Placement::failed;
    // The file system cannot rename without replacing: a second name refuses an
    // existing target just as well, and dropping the first one ends the move.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Placement::placed;
    }
    if (errno == EEXIST)
        return Placement::occupied;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return Placement::failed;
    // Neither is possible there (no second names either): look, then rename. Only such a
    // file system leaves the short window between the two.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Placement::occupied;
    return std::rename(source.constData(), target.constData()) == 0 ? Placement::placed : Placement::failed;
}

} // namespace korvane::DurableFile

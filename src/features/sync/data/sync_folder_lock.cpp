/*
 * Locks a folder through flock on a descriptor of the folder itself. acquire opens it, tries the
 * lock without waiting and passes the descriptor to the new object, whose destructor closes it.
 */
#include "features/sync/data/sync_folder_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

SyncFolderLock::SyncFolderLock(int fd, QString folder)
    : m_fd(fd)
    , m_folder(std::move(folder))
{
}

SyncFolderLock::~SyncFolderLock()
{
    // The only descriptor of this open folder: closing it drops the lock.
    ::close(m_fd);
}

bool SyncFolderLock::holdsFolderAt(const QString& path) const
{
    struct stat locked {};
    struct stat named {};
    if (::fstat(m_fd, &locked) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    // The descriptor stays with the locked folder while the path may come to name another, for
    // instance after a rename; device and inode then differ.
    return locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

SyncFolderLock::Outcome SyncFolderLock::acquire(const QString& folder)
{
    // Closed on exec: a program the application starts never keeps the folder locked.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed { QStringLiteral("ouverture du dossier impossible : %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))) };
    int rc = 0;
    // A signal that interrupts the call says nothing about the lock, so it is tried again.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        // Another open of the folder has the lock, which may even be one in this same process.
        if (error == EWOULDBLOCK)
            return Held {};
        return Failed { QStringLiteral("verrouillage du dossier impossible : %1")
                .arg(QString::fromLocal8Bit(std::strerror(error))) };
    }
    return std::unique_ptr<SyncFolderLock>(new SyncFolderLock(fd, folder));
}

} // namespace korvane

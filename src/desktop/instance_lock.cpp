#include "desktop/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

QString instanceLockErrno(const char* what)
{
    return QStringLiteral("%1 : %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The parents may be shared folders of the user (~/.local/share); only the data folder
// itself is made private.
bool makePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

InstanceLock::InstanceLock(int fd, QString filePath)
    : m_fd(fd)
    , m_filePath(std::move(filePath))
{
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the open file drops the lock.
    ::close(m_fd);
}

InstanceLock::Outcome InstanceLock::acquire(const QString& folder)
{
    if (!makePrivateFolder(folder))
        return Failed { QStringLiteral("le dossier %1 n'a pas pu être créé").arg(folder) };
    const QString path = QDir(folder).filePath(fileName);
    // No symbolic link followed: the file is ours and only ours. Closed on exec, so a
    // program the application starts never inherits the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Failed { instanceLockErrno("ouverture du fichier de verrou impossible") };
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return Failed { QStringLiteral("le fichier de verrou %1 n'appartient pas à cet utilisateur").arg(path) };
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        const QString reason = instanceLockErrno("verrouillage impossible");
        ::close(fd);
        if (held)
            return Held {};
        return Failed { reason };
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

} // namespace korvane

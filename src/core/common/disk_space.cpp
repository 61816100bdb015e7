#include "core/common/disk_space.h"

#include <QFile>
#include <QFileInfo>
#include <sys/statvfs.h>

namespace korvane {

std::optional<qint64> availableDiskBytes(const QString& path)
{
    // A file about to be written does not exist yet: its folder, or the first of its
    // parents that does, tells the file system it lands on.
    QString at = path;
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return std::nullopt;
        at = parent;
    }
    if (at.isEmpty())
        return std::nullopt;
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(at).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

} // namespace korvane

#include "features/opener/presentation/system_file_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace korvane {

OpenResult SystemFileLauncher::open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return { OpenStatus::FileNotFound, {} };
    if (!info.isReadable())
        return { OpenStatus::PermissionDenied, {} };
    // The system says no more than yes or no; with a readable file, a no means that no
    // application took it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return { OpenStatus::NoAppToOpen, {} };
    return { OpenStatus::Success, {} };
}

} // namespace korvane

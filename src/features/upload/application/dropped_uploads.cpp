/*
 * Sorts local paths into files, folders and ignored ones by asking the file system about each,
 * keeping the given order within each group.
 */
#include "features/upload/application/dropped_uploads.h"

#include <QFileInfo>

namespace korvane {

DroppedUploads DroppedUploads::sort(const QStringList& localPaths)
{
    DroppedUploads sorted;
    for (const QString& path : localPaths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        // A trailing slash gives an empty name, so "/tmp/a/" is ignored even if that folder
        // exists.
        if (name.isEmpty() || !info.exists())
            sorted.ignored.append(path);
        else if (info.isDir())
            sorted.folders.append(info.absoluteFilePath());
        else if (info.isFile())
            sorted.files.append(UploadCandidate { info.absoluteFilePath(), name });
        else
            sorted.ignored.append(path);
    }
    return sorted;
}

} // namespace korvane

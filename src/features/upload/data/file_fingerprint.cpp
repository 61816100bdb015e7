/*
 * Reads a file's size and modification time from its metadata, so that two looks at a path can be
 * compared.
 */
#include "features/upload/data/file_fingerprint.h"

#include <QDateTime>
#include <QFileInfo>

namespace korvane {

std::optional<FileFingerprint> FileFingerprint::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return FileFingerprint { info.size(), info.lastModified().toMSecsSinceEpoch() };
}

} // namespace korvane

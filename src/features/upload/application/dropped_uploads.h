#pragma once

#include "features/upload/application/upload_candidate.h"

#include <QList>
#include <QStringList>

namespace korvane {

// What a drop of local paths becomes: each regular file a candidate named after the
// last segment of its local path (never a decoded URI, so "%2F" stays in the name), each
// folder a folder upload, and anything else (gone, a device, a socket) left out.
struct DroppedUploads {
    QList<UploadCandidate> files;
    QStringList folders;
    QStringList ignored;

    bool operator==(const DroppedUploads&) const = default;

    static DroppedUploads sort(const QStringList& localPaths);
};

} // namespace korvane

#pragma once

#include <QString>

namespace korvane {

// What is to be downloaded, as the requester knows it (from a DriveItem).
struct DownloadRequest {
    QString driveId;
    QString itemId;
    QString fileName;
    qint64 totalBytes = 0;
};

} // namespace korvane

#pragma once

#include "features/upload/domain/upload_status.h"

#include <QString>
#include <optional>

namespace korvane {

// One upload as the screens see it, built from its upload_queue row. The drive, folder,
// local path and creation time stay in the row.
struct UploadTask {
    QString id;
    QString fileName;
    qint64 totalBytes = 0;
    std::optional<QString> sessionId;
    qint64 uploadedBytes = 0;
    UploadStatus status = UploadStatus::queued;
    std::optional<QString> error;

    // uploadedBytes over totalBytes, within 0 to 1; 0 for an empty file.
    double progress() const;

    // The name and size take no part: a task is the same while its row's progress,
    // state, session and error are.
    bool operator==(const UploadTask& other) const
    {
        return id == other.id && sessionId == other.sessionId && uploadedBytes == other.uploadedBytes
            && status == other.status && error == other.error;
    }
};

} // namespace korvane

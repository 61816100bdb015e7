#pragma once

#include "data_engine/download_state.h"

#include <QString>
#include <optional>

namespace korvane {

// One download as the screens see it: its queue row, with the bytes received so far
// while it runs.
struct DownloadTask {
    QString id;
    QString driveId;
    QString itemId;
    QString fileName;
    // 0 when neither the request nor the service told the size.
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;
    DownloadState state = DownloadState::Queued;
    std::optional<QString> error;

    // transferredBytes over totalBytes, within 0 to 1; 0 without a size.
    double progress() const;
    // Queued or running: still to be received.
    bool isActive() const { return state == DownloadState::Queued || state == DownloadState::Running; }

    bool operator==(const DownloadTask&) const = default;
};

} // namespace korvane

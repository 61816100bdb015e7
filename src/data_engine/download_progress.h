#pragma once

#include "data_engine/download_state.h"

#include <QString>
#include <optional>

namespace korvane {

// One report on the download manager's progress stream.
struct DownloadProgress {
    QString itemId;
    DownloadState state = DownloadState::Queued;
    std::optional<QString> error;
};

} // namespace korvane

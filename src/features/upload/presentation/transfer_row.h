#pragma once

#include <QString>

namespace korvane {

// One row of the transfers panel: what the row shows of an upload task and which
// actions its status allows.
struct TransferRow {
    enum class Status { queued, running, paused, done, failed, canceled };

    QString id;
    QString fileName;
    Status status = Status::queued;
    // Within 0 to 1; 0 before the first bytes (the indicators then turn without value).
    double progress = 0.0;
    QString subtitle;

    bool operator==(const TransferRow&) const = default;
};

} // namespace korvane

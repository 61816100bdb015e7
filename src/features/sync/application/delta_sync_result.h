#pragma once

#include <QtGlobal>

namespace korvane {

// What a sync of one drive did: the changes its delta pass processed (skipped ones
// included, a snapshot's not counted) and the cursor it reached.
struct DeltaSyncResult {
    int applied = 0;
    qint64 cursor = 0;

    bool operator==(const DeltaSyncResult&) const = default;
};

} // namespace korvane

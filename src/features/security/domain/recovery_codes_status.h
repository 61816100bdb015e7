#pragma once

namespace korvane {

// How many recovery codes the account can still use, and whether the service finds that
// few.
struct RecoveryCodesStatus {
    bool low = false;
    int remaining = 0;

    bool operator==(const RecoveryCodesStatus&) const = default;
};

} // namespace korvane

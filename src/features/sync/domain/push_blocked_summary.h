#pragma once

namespace korvane {

// Outbox entries not done that the service refused for a full quota or for a missing
// permission, counted by the prefixes of their last error, and the other entries that
// used up their attempts and wait for the user to try them again.
struct PushBlockedSummary {
    int quotaBlocked = 0;
    int permissionBlocked = 0;
    int failedForGood = 0;

    bool operator==(const PushBlockedSummary&) const = default;
};

} // namespace korvane

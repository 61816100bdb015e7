#pragma once

namespace korvane {

// Outbox entries not done that the service refused for a full quota or for a missing
// permission, counted by the prefixes of their last error.
struct PushBlockedSummary {
    int quotaBlocked = 0;
    int permissionBlocked = 0;

    bool operator==(const PushBlockedSummary&) const = default;
};

} // namespace korvane

#pragma once

#include "features/drives/domain/drive.h"
#include "shared_models/failure.h"

#include <variant>

namespace korvane {

struct ActiveDriveInitial {
    bool operator==(const ActiveDriveInitial&) const = default;
};
struct ActiveDriveLoading {
    bool operator==(const ActiveDriveLoading&) const = default;
};
struct ActiveDriveLoaded {
    Drive drive;
    bool operator==(const ActiveDriveLoaded&) const = default;
};
struct ActiveDriveError {
    // Copied from the caught failure; kind() tells which one it was.
    Failure failure;
    bool operator==(const ActiveDriveError& other) const { return failure == other.failure; }
};
// No active drive (after sign-out).
struct ActiveDriveMissing {
    bool operator==(const ActiveDriveMissing&) const = default;
};

using ActiveDriveState
    = std::variant<ActiveDriveInitial, ActiveDriveLoading, ActiveDriveLoaded, ActiveDriveError, ActiveDriveMissing>;

} // namespace korvane

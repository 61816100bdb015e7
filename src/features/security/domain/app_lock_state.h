#pragma once

#include <chrono>

namespace korvane {

// Whether the user asked for the lock, whether the lock screen is up, and how long the
// application may stay in the background before a return to the foreground locks it.
struct AppLockState {
    bool enabled = false;
    bool locked = false;
    std::chrono::seconds backgroundTimeout { 300 };

    bool operator==(const AppLockState&) const = default;

    AppLockState withEnabled(bool value) const
    {
        AppLockState copy = *this;
        copy.enabled = value;
        return copy;
    }
    AppLockState withLocked(bool value) const
    {
        AppLockState copy = *this;
        copy.locked = value;
        return copy;
    }
    bool showsLockScreen() const { return enabled && locked; }
};

} // namespace korvane

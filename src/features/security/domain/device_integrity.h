#pragma once

namespace korvane {

// The verdict on the device: known to be rooted or jailbroken, or not known to be.
enum class DeviceIntegrity { compromised, unknown };

struct DeviceIntegrityState {
    DeviceIntegrity integrity = DeviceIntegrity::unknown;
    bool dismissed = false;

    bool operator==(const DeviceIntegrityState&) const = default;

    DeviceIntegrityState withDismissed(bool value) const
    {
        DeviceIntegrityState copy = *this;
        copy.dismissed = value;
        return copy;
    }
    bool shouldShowBanner() const { return integrity == DeviceIntegrity::compromised && !dismissed; }
};

} // namespace korvane

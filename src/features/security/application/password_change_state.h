#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The password section's state; the idle state has no message and both flags false.
struct PasswordChangeState {
    bool submitting = false;
    // The service accepted the change; cleared by the next edit.
    bool success = false;
    std::optional<QString> currentError;
    std::optional<QString> newError;
    std::optional<QString> confirmError;
    std::optional<QString> generalError;

    bool hasMessage() const { return currentError || newError || confirmError || generalError; }
    bool operator==(const PasswordChangeState&) const = default;
};

} // namespace korvane

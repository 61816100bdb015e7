#pragma once

#include "features/security/domain/mfa_enrollment.h"
#include "shared_models/failure.h"

#include <QStringList>
#include <optional>
#include <variant>

namespace korvane {

struct MfaInitial {
    bool operator==(const MfaInitial&) const = default;
};
struct MfaLoading {
    bool operator==(const MfaLoading&) const = default;
};
// The status is known. The enrolment and the issued codes are secrets held only here,
// in memory, until the user cancels, confirms or acknowledges them.
struct MfaReady {
    bool enabled = false;
    std::optional<MfaEnrollment> enrollment;
    bool busy = false;
    std::optional<QString> codeError;
    std::optional<QStringList> recoveryCodes;
    std::optional<int> recoveryRemaining;
    bool recoveryLow = false;

    bool operator==(const MfaReady&) const = default;
};
struct MfaError {
    Failure failure;
    bool operator==(const MfaError& other) const { return failure == other.failure; }
};

using MfaState = std::variant<MfaInitial, MfaLoading, MfaReady, MfaError>;

} // namespace korvane

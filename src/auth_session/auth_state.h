#pragma once

#include "services/auth/auth_user.h"
#include "shared_models/failure.h"

#include <variant>

namespace korvane {

// The session states every part of the client follows.
struct AuthInitial {
    bool operator==(const AuthInitial&) const = default;
};
struct AuthChecking {
    bool operator==(const AuthChecking&) const = default;
};
struct Authenticating {
    bool operator==(const Authenticating&) const = default;
};
struct Authenticated {
    AuthUser user;
    bool operator==(const Authenticated&) const = default;
};
struct Unauthenticated {
    bool operator==(const Unauthenticated&) const = default;
};
// The last restore or sign-in failed. The failure keeps its kind (Failure::kind(),
// raise()) even though it is stored as the base type.
struct AuthError {
    Failure failure;
    bool operator==(const AuthError& other) const { return failure == other.failure; }
};

using AuthState = std::variant<AuthInitial, AuthChecking, Authenticating, Authenticated, Unauthenticated, AuthError>;

} // namespace korvane

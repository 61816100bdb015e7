/*
 * Models the profile section as a variant, so a profile exists only in the loaded state and a
 * failure only in the error state.
 */
#pragma once

#include "features/security/domain/user_profile_info.h"
#include "shared_models/failure.h"

#include <variant>

namespace korvane {

struct ProfileInitial {
    bool operator==(const ProfileInitial&) const = default;
};
struct ProfileLoading {
    bool operator==(const ProfileLoading&) const = default;
};
struct ProfileLoaded {
    UserProfileInfo profile;
    // A save is under way.
    bool saving = false;
    // The flag takes part in the comparison, so the same profile with `saving` raised counts as a
    // different state.
    bool operator==(const ProfileLoaded&) const = default;
};
struct ProfileError {
    Failure failure;
    bool operator==(const ProfileError& other) const { return failure == other.failure; }
};

using ProfileState = std::variant<ProfileInitial, ProfileLoading, ProfileLoaded, ProfileError>;

} // namespace korvane

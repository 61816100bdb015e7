#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The state of a link as the anonymous visitor interface reports it.
enum class PublicLinkState {
    loading,
    ready,
    passwordRequired,
    authenticationRequired,
    accessDenied,
    expired,
    revoked,
    invalidToken,
    pendingApproval,
    emailVerificationRequired,
    otpRequired,
    quotaExceeded,
    downloadLimitReached,
};

// The exact, case-sensitive wire value; anything else gives none.
std::optional<PublicLinkState> publicLinkStateFromServer(const std::optional<QString>& value);

} // namespace korvane

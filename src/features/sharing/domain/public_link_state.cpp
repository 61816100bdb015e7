/*
 * Translates the state text sent by the service into the enum by scanning a fixed table for an
 * exact match. An absent or unrecognised text gives none, so a state the table does not hold is
 * not mistaken for a known one.
 */
#include "features/sharing/domain/public_link_state.h"

#include <array>
#include <utility>

namespace korvane {

std::optional<PublicLinkState> publicLinkStateFromServer(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    // The count must match the rows. A larger one would add rows with a null name, which equals an
    // empty text and would read as loading.
    static const std::array<std::pair<const char*, PublicLinkState>, 13> wire { {
        { "loading", PublicLinkState::loading },
        { "ready", PublicLinkState::ready },
        { "password_required", PublicLinkState::passwordRequired },
        { "authentication_required", PublicLinkState::authenticationRequired },
        { "access_denied", PublicLinkState::accessDenied },
        { "expired", PublicLinkState::expired },
        { "revoked", PublicLinkState::revoked },
        { "invalid_token", PublicLinkState::invalidToken },
        { "pending_approval", PublicLinkState::pendingApproval },
        { "email_verification_required", PublicLinkState::emailVerificationRequired },
        { "otp_required", PublicLinkState::otpRequired },
        { "quota_exceeded", PublicLinkState::quotaExceeded },
        { "download_limit_reached", PublicLinkState::downloadLimitReached },
    } };
    for (const auto& [text, state] : wire) {
        if (*value == QLatin1String(text))
            return state;
    }
    return std::nullopt;
}

} // namespace korvane

#pragma once

#include "auth_session/auth_state.h"

#include <QString>
#include <optional>

namespace korvane {

class PendingInvitationToken;

// Where the session state sends a visit of `path` (without its query), or nullopt to
// let it through. Public paths always pass; a signed-in user leaving the splash or
// sign-in page goes to a pending invitation (consuming it) or home; while the session
// is restored everything waits on the splash page; otherwise only sign-in is open.
std::optional<QString> appRedirect(const QString& path, const AuthState& state, PendingInvitationToken& pending);

} // namespace korvane

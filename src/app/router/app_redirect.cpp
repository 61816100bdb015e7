/*
 * Decides from the path and the session state whether a visit is redirected. The order of the
 * checks matters: public paths pass before the state is looked at, so they never use up a pending
 * invitation.
 */
#include "app/router/app_redirect.h"

#include "app/router/app_routes.h"
#include "app/router/pending_invitation_token.h"

namespace korvane {

namespace {
std::optional<QString> unlessAlreadyOn(const QString& path, QLatin1String target)
{
    // Redirecting to the page already asked for would never settle.
    if (path == target)
        return std::nullopt;
    return QString(target);
}
} // namespace

std::optional<QString> appRedirect(const QString& path, const AuthState& state, PendingInvitationToken& pending)
{
    if (AppRoutes::isPublicRoute(path))
        return std::nullopt;
    if (std::holds_alternative<Authenticated>(state)) {
        if (path != AppRoutes::splash && path != AppRoutes::login)
            return std::nullopt;
        // Reached from the splash or sign-in page only, so other visits leave the token in place.
        // With "abc" pending, "/login" leads to "/invitations/abc"; the next such visit leads to
        // "/".
        if (const std::optional<QString> token = pending.take())
            return AppRoutes::invitationLocation(*token);
        return QString(AppRoutes::files);
    }
    if (std::holds_alternative<AuthInitial>(state) || std::holds_alternative<AuthChecking>(state))
        return unlessAlreadyOn(path, AppRoutes::splash);
    return unlessAlreadyOn(path, AppRoutes::login);
}

} // namespace korvane

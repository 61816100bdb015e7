#pragma once

#include "app/router/pending_invitation_token.h"
#include "router/route_table.h"

#include <memory>

namespace korvane {

class AuthCubit;
class Router;

// The application's one router over the given pages: unknown paths show
// RouterErrorPage, a page that fails to build shows FriendlyErrorWidget (the error is
// reported through the global error hooks), every navigation and every new session state run appRedirect over
// the session holder's current state, and it starts on "/splash".
std::unique_ptr<Router> buildRouter(
    AuthCubit& authCubit, RouteTable pages, PendingInvitationToken& pending = PendingInvitationToken::processWide());

} // namespace korvane

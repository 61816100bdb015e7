/*
 * Assembles the router from the given pages, the fallback widgets and the redirect rule. The
 * redirect reads the session state afresh on each call, and a session change makes the router
 * refresh, which is how a sign-in or sign-out moves the user.
 */
#include "app/router/build_router.h"

#include "app/router/app_redirect.h"
#include "app/router/app_routes.h"
#include "app/router/cubit_listenable.h"
#include "app/router/router_error_page.h"
#include "app/view/friendly_error_widget.h"
#include "auth_session/auth_cubit.h"
#include "core/common/uncaught_error.h"
#include "router/router.h"

#include <QPointer>

namespace korvane {

std::unique_ptr<Router> buildRouter(AuthCubit& authCubit, RouteTable pages, PendingInvitationToken& pending)
{
    // Both hooks are set before the table is moved into the router, replacing any the caller had
    // put there.
    pages.errorPage = [](const RouteMatch&) -> QWidget* { return new RouterErrorPage; };
    pages.failureView = [](std::exception_ptr error) -> QWidget* {
        reportUncaughtError(error, u"construction d'une page");
        return new FriendlyErrorWidget;
    };
    QPointer<AuthCubit> session(&authCubit);
    // The pending token is captured by reference and so must outlive the router, while the session
    // holder may go first.
    Redirect redirect = [session, &pending](const QString& path) {
        // A session holder already gone counts as signed out.
        return appRedirect(path, session ? session->state() : AuthState(Unauthenticated {}), pending);
    };
    auto router = std::make_unique<Router>(std::move(pages), std::move(redirect), AppRoutes::splash);
    // Owned by the router, so the link to the session ends with it.
    auto* listenable = new CubitListenable(authCubit, router.get());
    QObject::connect(listenable, &CubitListenable::changed, router.get(), &Router::refresh);
    return router;
}

} // namespace korvane

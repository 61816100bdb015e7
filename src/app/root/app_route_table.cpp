#include "app/root/app_route_table.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "auth_session/auth_cubit.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/presentation/personal_drive_page.h"
#include "features/files/presentation/files_browser_page.h"

namespace korvane {

RouteTable appRouteTable(const KorvaneAppDependencies& dependencies, std::function<void(const QString&)> go)
{
    AuthCubit* session = &dependencies.session;
    PasswordResetRequester* passwordReset = &dependencies.passwordReset;
    ActiveDriveCubit* activeDrive = &dependencies.activeDrive;
    RouteTable table;
    table.routes.push_back(
        { QString(AppRoutes::splash), [](const RouteMatch&) -> QWidget* { return new SplashPage; } });
    table.routes.push_back({ QString(AppRoutes::login),
        [session, passwordReset](const RouteMatch&) -> QWidget* { return new LoginPage(*session, *passwordReset); } });
    table.routes.push_back({ QString(AppRoutes::personalDrive),
        [activeDrive, go](const RouteMatch&) -> QWidget* { return new PersonalDrivePage(*activeDrive, go); } });
    // Until the root layout exists, "/" shows the file browser alone.
    if (dependencies.filesBrowser) {
        table.routes.push_back(
            { QString(AppRoutes::files), [filesBrowser = dependencies.filesBrowser](const RouteMatch&) -> QWidget* {
                 return new FilesBrowserPage(filesBrowser());
             } });
    }
    return table;
}

} // namespace korvane

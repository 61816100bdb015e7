#include "app/root/app_route_table.h"

#include "app/router/app_routes.h"
#include "auth_session/auth_cubit.h"
#include "core/locator/service_locator.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/presentation/personal_drive_page.h"

namespace korvane {

RouteTable appRouteTable(ServiceLocator& locator, std::function<void(const QString&)> go)
{
    ServiceLocator* l = &locator;
    RouteTable table;
    table.routes.push_back({ QString(AppRoutes::splash), [](const RouteMatch&) -> QWidget* { return new SplashPage; } });
    table.routes.push_back({ QString(AppRoutes::login), [l](const RouteMatch&) -> QWidget* {
                                return new LoginPage(l->get<AuthCubit>(), l->get<AuthRemoteDatasource>());
                            } });
    table.routes.push_back({ QString(AppRoutes::personalDrive), [l, go](const RouteMatch&) -> QWidget* {
                                return new PersonalDrivePage(l->get<ActiveDriveCubit>(), go);
                            } });
    return table;
}

} // namespace korvane

/*
 * Offers the groups page and the administration console in two forms: inline pages keyed by name,
 * whose back action comes from the scaffold, and routes, whose groups page goes to the files and
 * whose console gets no back action. Both entry points first ask for the groups factory and add
 * nothing when it is empty, so the console is present only along with the groups page.
 */
#include "app/root/admin_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "app/startup/admin_console_factory.h"
#include "features/shell/presentation/root_scaffold.h"

#include <QPointer>

namespace korvane {

namespace {

std::function<QWidget*(RootScaffold&)> adminInlinePage(std::function<QWidget*(std::function<void()>)> make)
{
    // The back action is fetched each time a page is made, not when the table is filled, since it
    // concerns the page under construction.
    return [make](RootScaffold& scaffold) -> QWidget* { return make(scaffold.backActionForPageBeingBuilt()); };
}

} // namespace

void addAdminPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies)
{
    auto groups = groupsPageFactory(dependencies);
    if (!groups)
        return;
    pages.insert(QStringLiteral("groups"), adminInlinePage(groups));
    pages.insert(QStringLiteral("admin"), adminInlinePage(adminConsoleFactory(dependencies)));
}

void addAdminRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    auto groups = groupsPageFactory(dependencies);
    if (!groups)
        return;
    // The router keeps no history: the pages go home.
    const std::function<void()> home = [go] { go(QString(AppRoutes::files)); };
    table.routes.push_back(
        { QString(AppRoutes::adminGroups), [groups, home](const RouteMatch&) -> QWidget* { return groups(home); } });
    const AdminPageFactory console = adminConsoleFactory(dependencies);
    // Reached by its path, the console is the first page: no back button.
    table.routes.push_back({ QString(AppRoutes::admin), [console](const RouteMatch&) -> QWidget* { return console({}); } });
}

} // namespace korvane

#include "app/root/search_trash_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/trash/application/trash_cubit.h"
#include "features/trash/presentation/trash_page.h"

#include <memory>

#include <optional>

namespace korvane {

namespace {

// What the trash page takes from the root view's services, held by value.
struct TrashPageSource {
    ActiveDriveCubit* activeDrive;
    std::function<std::unique_ptr<TrashCubit>()> makeTrash;
    std::function<FilesBrowserPageDependencies()> filesBrowser;
    const Clock* clock;

    TrashPage* operator()() const
    {
        std::function<std::unique_ptr<ItemPermissionCubit>()> permission;
        if (filesBrowser)
            permission = filesBrowser().makeItemPermission;
        return new TrashPage(TrashPageDependencies {
            .activeDrive = *activeDrive,
            .makeTrash = makeTrash,
            .makePermission = std::move(permission),
            .clock = *clock,
        });
    }
};

std::optional<TrashPageSource> trashPageSource(const KorvaneAppDependencies& dependencies)
{
    if (!dependencies.makeTrash || !dependencies.clock)
        return std::nullopt;
    return TrashPageSource { &dependencies.activeDrive, dependencies.makeTrash, dependencies.filesBrowser,
        dependencies.clock };
}

} // namespace

void addSearchAndTrashPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies)
{
    if (const std::optional<TrashPageSource> source = trashPageSource(dependencies))
        pages.insert(QStringLiteral("trash"), [source = *source](RootScaffold&) -> QWidget* { return source(); });
}

void addSearchAndTrashRoutes(RouteTable& table, const KorvaneAppDependencies& dependencies)
{
    // The router keeps no history: the page has nothing to go back to.
    if (const std::optional<TrashPageSource> source = trashPageSource(dependencies)) {
        table.routes.push_back(
            { QString(AppRoutes::trash), [source = *source](const RouteMatch&) -> QWidget* { return source(); } });
    }
}

} // namespace korvane

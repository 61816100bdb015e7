/*
 * Builds the search and trash pages and registers them twice, as inline pages of the frame and as
 * routes. A source object is first filled from the dependencies, or not made at all when the
 * page's factory or the clock is missing; the registered lambda keeps a copy and calls it to
 * create a new page each time. For search the two registrations differ in the way back: the frame
 * supplies its own, the route leads to the files.
 */
#include "app/root/search_trash_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "auth_session/auth_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/search/application/search_cubit.h"
#include "features/search/presentation/search_page.h"
#include "l10n/keyboard_intents.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/trash/application/trash_cubit.h"
#include "features/trash/presentation/trash_page.h"
#include "app/startup/quick_access_wiring.h"

#include <memory>

#include <QPointer>
#include <optional>

namespace korvane {

namespace {

// What the trash page takes from the root view's services, held by value.
struct TrashPageSource {
    // Borrowed, like the clock: the pointers are dereferenced when a page is built, so both
    // services must outlive the registered lambdas.
    ActiveDriveCubit* activeDrive;
    std::function<std::unique_ptr<TrashCubit>()> makeTrash;
    std::function<FilesBrowserPageDependencies()> filesBrowser;
    const Clock* clock;

    TrashPage* operator()() const
    {
        std::function<std::unique_ptr<ItemPermissionCubit>()> permission;
        // The files browser is optional; calling an empty std::function would throw, so the
        // permission factory then stays empty.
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
    // Both are needed before a source exists, since the call operator dereferences the clock
    // without a test.
    if (!dependencies.makeTrash || !dependencies.clock)
        return std::nullopt;
    return TrashPageSource { &dependencies.activeDrive, dependencies.makeTrash, dependencies.filesBrowser,
        dependencies.clock };
}

// Makes search pages for the frame and the router alike; a null scaffold means the router, and
// then the close action given by the caller is used as it is.
struct SearchPageSource {
    ActiveDriveCubit* activeDrive;
    AuthCubit* session;
    std::function<std::unique_ptr<SearchCubit>()> makeSearch;
    std::function<FilesBrowserPageDependencies()> filesBrowser;
    const Clock* clock;
    SearchHitOpenTask openFile;

    // Closing the page goes back one page from it: laid over the content by the narrow
    // layout, the page closes; shown in the content area, in place of the files it was
    // opened over, the files come back; the router's page goes to the files.
    SearchPage* operator()(RootScaffold* scaffold, std::function<void()> close) const
    {
        SecondaryItemActions secondary;
        std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
        // One call supplies both the item actions and the permission factory, so they come from
        // the same set of files dependencies.
        if (filesBrowser) {
            const FilesBrowserPageDependencies files = filesBrowser();
            secondary = secondaryItemActionsOf(files);
            makeItemPermission = files.makeItemPermission;
        }
        std::function<void()> back;
        if (scaffold) {
            back = scaffold->backActionForPageBeingBuilt();
            // Turns null if the frame is destroyed, so a late close does nothing instead of using
            // a dead pointer.
            QPointer<RootScaffold> frame(scaffold);
            // Inside a frame the caller's close is replaced: by the back action if there is one,
            // otherwise by a return to the files. The action is copied, not moved, because onBack
            // takes it below.
            close = back ? back : std::function<void()>([frame] {
                if (frame)
                    frame->showFiles();
            });
        }
        return new SearchPage(SearchPageDependencies {
            .activeDrive = *activeDrive,
            .session = session,
            .makeSearch = makeSearch,
            .clock = *clock,
            .openFile = openFile,
            .close = std::move(close),
            .onBack = std::move(back),
            .secondary = std::move(secondary),
            .makeItemPermission = std::move(makeItemPermission),
        });
    }
};

std::optional<SearchPageSource> searchPageSource(const KorvaneAppDependencies& dependencies)
{
    if (!dependencies.makeSearch || !dependencies.clock)
        return std::nullopt;
    return SearchPageSource { &dependencies.activeDrive, &dependencies.session, dependencies.makeSearch,
        dependencies.filesBrowser, dependencies.clock, dependencies.openSearchHit };
}

} // namespace

void addSearchShortcut(RootScaffold& scaffold)
{
    // Asked once, here, so the search page has to be registered with the frame before this call
    // for the keys to be bound.
    if (!scaffold.hasPage(QStringLiteral("search")))
        return;
    RootScaffold* frame = &scaffold;
    scaffold.addFilesBrowserKeys(keyboardIntentKeys(OpenSearchIntent {}), [frame] {
        frame->showKeyInLayout(QStringLiteral("search"));
    });
}

void addSearchAndTrashPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies)
{
    if (const std::optional<SearchPageSource> source = searchPageSource(dependencies)) {
        // No close action is passed: with a scaffold the source sets its own.
        pages.insert(
            QStringLiteral("search"), [source = *source](RootScaffold& scaffold) -> QWidget* { return source(&scaffold, {}); });
    }
    if (const std::optional<TrashPageSource> source = trashPageSource(dependencies))
        pages.insert(QStringLiteral("trash"), [source = *source](RootScaffold&) -> QWidget* { return source(); });
}

void addSearchAndTrashRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // The router keeps no history: the pages have nothing to go back to.
    if (const std::optional<SearchPageSource> source = searchPageSource(dependencies)) {
        // Without a scaffold the page gets no back action, and closing it goes to the files route.
        table.routes.push_back({ QString(AppRoutes::search), [source = *source, go](const RouteMatch&) -> QWidget* {
            return source(nullptr, [go] { go(QString(AppRoutes::files)); });
        } });
    }
    if (const std::optional<TrashPageSource> source = trashPageSource(dependencies)) {
        table.routes.push_back(
            { QString(AppRoutes::trash), [source = *source](const RouteMatch&) -> QWidget* { return source(); } });
    }
}

} // namespace korvane

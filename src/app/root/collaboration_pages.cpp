/*
 * Builds the notifications, activity, favorites, recent and shared pages from the factories in the
 * dependencies, as inline pages, routes or shell branches. Each is added only when its factory is
 * set, and the two branches also need the file browser. Quick-access actions are gathered from the
 * file browser when a page is made, not when it is registered. The notifications page needs one
 * more step: its opener is wired before the page exists, so both share a holder that is filled
 * with the page right after construction.
 */
#include "app/root/collaboration_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "app/startup/quick_access_wiring.h"
#include "core/common/fire_and_forget.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/presentation/activity_page.h"
#include "features/collaboration/presentation/favorites_page.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "features/collaboration/presentation/notifications_page.h"
#include "features/collaboration/presentation/recent_files_page.h"
#include "features/collaboration/presentation/shared_with_me_page.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/download/application/download_manager.h"
#include "features/shell/presentation/root_scaffold.h"

#include <QPointer>
#include <memory>

namespace korvane {

namespace {

// The parameters are taken by value so that they belong to the coroutine. With no open function,
// or with the page already destroyed, the file is not opened and the task still finishes normally.
QCoro::Task<> openNotifiedFile(
    std::function<void(QWidget*, const DriveItem&)> open, QPointer<QWidget> context, DriveItem file)
{
    if (open && context)
        open(context, file);
    co_return;
}

// The download cache's fresh copy of an item, if any; none without the downloads.
std::function<QCoro::Task<std::optional<QString>>(QString)> cachedCopyLookup(DownloadManager* downloads)
{
    // An empty function tells the page that there is no cache to ask, without a call that could
    // only answer none.
    if (!downloads)
        return {};
    return [downloads](QString itemId) { return downloads->cachedPath(std::move(itemId)); };
}

// The page a file is opened over is known once the page is made.
using PageContext = std::shared_ptr<QPointer<QWidget>>;

// Shared by the inline page and the route, which differ only in go. The context is a shared
// pointer to a QPointer: the outer one lets the caller fill in the page later, the inner one turns
// null when the page is destroyed.
NotificationItemOpenerDependencies openerDependencies(
    const KorvaneAppDependencies& dependencies, PageContext context, std::function<void(const QString&)> go)
{
    std::function<FilesBrowserPageDependencies()> filesBrowser = dependencies.filesBrowser;
    return NotificationItemOpenerDependencies {
        .cachedItem = dependencies.cachedItem,
        .remoteItem = dependencies.remoteItem,
        .openFile =
            [filesBrowser, context](DriveItem file) {
                // *context is read when a file is opened, not when the lambda is made, as it is
                // still null at that point. Without a file browser, nullptr becomes an empty
                // function and openNotifiedFile() does nothing.
                return openNotifiedFile(filesBrowser ? filesBrowser().openFile : nullptr, *context, std::move(file));
            },
        // A folder brings the file browser up as it stands, on the active drive: the
        // folder may lie on a drive of someone else's that the user cannot list.
        .showFolder = [go](const DriveItem&) { go(QString(AppRoutes::files)); },
        .go = go,
    };
}

} // namespace

void addCollaborationPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies)
{
    if (dependencies.makeNotificationsList) {
        pages.insert(QStringLiteral("notifications"), [dependencies](RootScaffold& scaffold) -> QWidget* {
            QPointer<RootScaffold> frame(&scaffold);
            // Stands in for the router inside the frame: a path is mapped to one of the frame's
            // pages. The shared path shows "shared" when that page exists; every other path, such
            // as the one showFolder sends, ends at the files.
            std::function<void(const QString&)> go = [frame](const QString& path) {
                if (!frame)
                    return;
                // The shell's own branch when it has one; else the files.
                if (path == NotificationItemOpener::kSharedWithMePath && frame->hasPage(QStringLiteral("shared")))
                    frame->showKeyInLayout(QStringLiteral("shared"));
                else
                    frame->showFiles();
            };
            // The order matters: make the holder, give it to the opener, build the page, then
            // store the page in the holder. Without the last step the context stays null and no
            // notified file would open.
            auto context = std::make_shared<QPointer<QWidget>>();
            auto* page = new NotificationsPage(NotificationsPageDependencies {
                .makeList = dependencies.makeNotificationsList,
                .opener = openerDependencies(dependencies, context, go),
                .clock = dependencies.clock,
                .onBack = scaffold.backActionForPageBeingBuilt(),
            });
            *context = page;
            return page;
        });
    }
    if (dependencies.makeActivityFeed) {
        // Only the feed factory is captured; each page made gets a feed of its own.
        pages.insert(QStringLiteral("activity"), [makeFeed = dependencies.makeActivityFeed](RootScaffold& scaffold) {
            return new ActivityPage(makeFeed(), scaffold.backActionForPageBeingBuilt());
        });
    }
    if (dependencies.makeFavorites) {
        pages.insert(QStringLiteral("favorites"), [dependencies](RootScaffold&) {
            auto* page = new FavoritesPage(dependencies.makeFavorites());
            // The list can be shown without the file browser; only the actions on its entries are
            // then left unset.
            if (dependencies.filesBrowser)
                page->setActions(
                    quickAccessActionsOf(dependencies.filesBrowser(), dependencies.fileOpenHooks, dependencies.clock));
            return page;
        });
    }
}

std::optional<ShellBranch> recentFilesBranch(const KorvaneAppDependencies& dependencies)
{
    // The page takes its actions in the constructor, so unlike the favorites it cannot do without
    // the file browser.
    if (!dependencies.makeRecentFiles || !dependencies.filesBrowser)
        return std::nullopt;
    return ShellBranch { QString(AppRoutes::recent),
        [dependencies](const RouteMatch&) -> QWidget* {
            return new RecentFilesPage(dependencies.makeRecentFiles(),
                quickAccessActionsOf(dependencies.filesBrowser(), dependencies.fileOpenHooks, dependencies.clock));
        },
        QStringLiteral("recent") };
}

std::optional<ShellBranch> sharesBranch(const KorvaneAppDependencies& dependencies)
{
    // makeSharedByMe is not tested here: it is handed to the page as it is, even when empty.
    if (!dependencies.makeSharedWithMe || !dependencies.filesBrowser)
        return std::nullopt;
    return ShellBranch { QString(AppRoutes::sharedWithMe),
        [dependencies](const RouteMatch&) -> QWidget* {
            const FilesBrowserPageDependencies files = dependencies.filesBrowser();
            const FileOpenHooks& hooks = dependencies.fileOpenHooks;
            // Local opening prefers the hook and falls back to the file browser's openFile when
            // the hook is empty. The cached copy lookup is likewise empty without a download
            // manager.
            return new SharedWithMePage(SharedWithMePageDependencies {
                .makeWithMe = dependencies.makeSharedWithMe,
                .makeByMe = dependencies.makeSharedByMe,
                .actions = quickAccessActionsOf(files, hooks, dependencies.clock),
                .cachedCopy = cachedCopyLookup(dependencies.downloads),
                .openPreview = hooks.openPreview,
                .openLocally = hooks.openLocally ? hooks.openLocally : files.openFile,
            });
        },
        QStringLiteral("shared") };
}

void addCollaborationRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // The router keeps no history: the pages have nothing to go back to.
    if (dependencies.makeNotificationsList) {
        // The same wiring as the inline page, with two differences: go is the router's own, so
        // paths are followed as they are, and onBack stays unset. The holder must again be filled
        // after the page is made.
        table.routes.push_back({ QString(AppRoutes::notifications), [dependencies, go](const RouteMatch&) -> QWidget* {
                                    auto context = std::make_shared<QPointer<QWidget>>();
                                    auto* page = new NotificationsPage(NotificationsPageDependencies {
                                        .makeList = dependencies.makeNotificationsList,
                                        .opener = openerDependencies(dependencies, context, go),
                                        .clock = dependencies.clock,
                                    });
                                    *context = page;
                                    return page;
                                } });
    }
    if (dependencies.makeActivityFeed) {
        table.routes.push_back(
            { QString(AppRoutes::activity), [makeFeed = dependencies.makeActivityFeed](const RouteMatch&) -> QWidget* {
                 return new ActivityPage(makeFeed());
             } });
    }
    if (dependencies.makeFavorites) {
        // Mirrors the inline favorites page, including the optional actions; keep the two in step.
        table.routes.push_back({ QString(AppRoutes::favorites), [dependencies](const RouteMatch&) -> QWidget* {
            auto* page = new FavoritesPage(dependencies.makeFavorites());
            if (dependencies.filesBrowser)
                page->setActions(
                    quickAccessActionsOf(dependencies.filesBrowser(), dependencies.fileOpenHooks, dependencies.clock));
            return page;
        } });
    }
}

} // namespace korvane

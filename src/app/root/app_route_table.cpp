/*
 * Assembles the application's route table from the dependencies at hand: standalone pages first,
 * then one shell route whose branches share the signed-in frame. A page whose dependencies are
 * missing is left out. Nothing is built here except closures; widgets are made when the router
 * calls them. The layout closure makes the scaffold, hands it the inline pages and then attaches
 * the launch intents. The closures hold plain pointers to the long-lived services, which must
 * therefore outlive the table and its pages, while callbacks into the frame go through a QPointer
 * and do nothing, or finish at once, when it is gone.
 */
#include "app/root/app_route_table.h"

#include "app/root/collaboration_pages.h"
#include "app/root/public_link_pages.h"
#include "app/root/korvane_app_dependencies.h"
#include "app/root/settings_pages.h"
#include "app/root/search_trash_pages.h"
#include "app/root/admin_pages.h"
#include "app/root/storage_pages.h"
#include "app/router/app_routes.h"
#include "auth_session/auth_cubit.h"
#include "features/auth/presentation/login_page.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/unread_badge_cubit.h"
#include "features/auth/presentation/splash_page.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/presentation/personal_drive_page.h"
#include "features/drives/presentation/workspaces_overview_page.h"
#include "features/e2ee/presentation/e2ee_settings_page.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/pinning/presentation/pinned_page.h"
#include "features/security/presentation/security_page.h"
#include "features/sharing/application/public_download_store.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_intent_presenter.h"
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/shell_share_resolver.h"
#include "features/sync/presentation/conflicts_page.h"
#include "router/shell_navigation.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

namespace korvane {

namespace {

// The settings page shows the account security page in place of its own content; until
// the settings page exists, its route shows the security page alone, whose back action
// goes home.
void addAccountSecurityRoute(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    if (!dependencies.accountSecurity || !dependencies.clock || dependencies.settingsPage)
        return;
    SecurityRepository* repository = dependencies.accountSecurity;
    const Clock* clock = dependencies.clock;
    // The repository and the clock are captured as pointers and dereferenced only when the page is
    // made; go is copied, so the back action does not depend on the caller's function object.
    table.routes.push_back({ QString(AppRoutes::settings), [repository, clock, go](const RouteMatch&) -> QWidget* {
                                return new SecurityPage(SecurityPageDependencies {
                                    .repository = *repository,
                                    .clock = *clock,
                                    .onBack = [go] { go(QString(AppRoutes::files)); },
                                });
                            } });
}

// The public-link pages, open with or without a session: the landing page of "/p" and
// the share page of "/p/<token>" and "/share/<token>", built alike.
void addPublicLinkRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // Without a context none of the three public routes is added. The lambdas below each keep
    // their own copy of it.
    const std::optional<PublicPagesContext> pages = publicPagesContext(dependencies, go);
    if (!pages)
        return;
    const PublicPagesContext context = *pages;
    table.routes.push_back({ QString(AppRoutes::publicLinkLanding),
        [context](const RouteMatch&) -> QWidget* { return new PublicLinkLandingPage(context); } });
    // One builder serves both paths. A parameter missing from the match reads as an empty string
    // and is passed on as no token: "/p/abc" gives the page "abc", an empty token gives it
    // nullopt.
    const auto sharePage = [context](const RouteMatch& match) -> QWidget* {
        const QString token = match.params.value(QStringLiteral("token"));
        return new PublicShareConsumerPage(context, token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    };
    table.routes.push_back({ QString(AppRoutes::publicLink), sharePage });
    table.routes.push_back({ QString(AppRoutes::publicShare), sharePage });
}

// A task with nothing to do, for callers that must return something awaitable when the frame no
// longer exists.
QCoro::Task<> noSync()
{
    co_return;
}

// The references are turned into pointers so that the lambda captures addresses, not copies of the
// services. Both services must live as long as the branch can build its page.
ShellBranch pinnedBranch(PinningService& pinning, CachedCopyOpener& cachedCopies)
{
    PinningService* service = &pinning;
    CachedCopyOpener* opener = &cachedCopies;
    return ShellBranch { QString(AppRoutes::pinned),
        [service, opener](const RouteMatch&) -> QWidget* { return new PinnedPage(*service, *opener); },
        QString(AppRoutes::pinnedKey) };
}

// The "Espaces" entry: every drive as a card; opening one makes it the active drive on
// the files branch, as choosing it in the sidebar does.
void addWorkspacesPage(QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages,
    const KorvaneAppDependencies& dependencies, const FilesBrowserPageDependencies& files)
{
    // The page needs both the list of drives and the previews; with either factory missing, the
    // entry is not added.
    if (!files.makeDrivesList || !dependencies.makeWorkspacePreview)
        return;
    AuthCubit* session = &dependencies.session;
    std::function<void(QWidget*, const DriveItem&)> openFile = files.openFile;
    pages.insert(QStringLiteral("workspaces"),
        [session, openFile, makeDrivesList = files.makeDrivesList,
            makePreview = dependencies.makeWorkspacePreview](RootScaffold& scaffold) -> QWidget* {
            // The callbacks below may run after the frame is destroyed, so each one tests this
            // pointer before using it.
            QPointer<RootScaffold> frame(&scaffold);
            // openFile is wrapped only when it is set. A lambda around an empty function would
            // itself look callable and throw std::bad_function_call when used, so the page
            // receives an empty function instead and can tell that opening is unavailable.
            return new WorkspacesOverviewPage(WorkspacesOverviewDependencies {
                .makeDrivesList = makeDrivesList,
                .makePreview = makePreview,
                .openDrive =
                    [frame](const QString& driveId) {
                        if (frame)
                            frame->selectDrive(driveId);
                    },
                .openFile = openFile ? std::function<void(const DriveItem&)>([frame, openFile](const DriveItem& item) {
                    if (frame)
                        openFile(frame, item);
                })
                                     : std::function<void(const DriveItem&)>(),
                .session = session,
                .openSettings =
                    [frame] {
                        if (frame)
                            frame->selectSidebarEntry(QStringLiteral("settings"));
                    },
            });
        });
}

// Collects the pages the frame shows in place by key. QHash::insert replaces an entry that has the
// same key, so if two steps used one key, the later step would win; keep the keys distinct or mind
// the order.
QHash<QString, std::function<QWidget*(RootScaffold&)>> inlinePages(const KorvaneAppDependencies& dependencies,
    const FilesBrowserPageDependencies& files, const std::function<void(const QString&)>& go)
{
    QHash<QString, std::function<QWidget*(RootScaffold&)>> pages;
    addWorkspacesPage(pages, dependencies, files);
    addCollaborationPages(pages, dependencies);
    addSettingsPages(pages, dependencies, go);
    addSearchAndTrashPages(pages, dependencies);
    addStoragePages(pages, dependencies);
    addAdminPages(pages, dependencies);
    // The same condition as in addAccountSecurityRoute(), but here the back action comes from the
    // frame and not from the router.
    if (dependencies.accountSecurity && dependencies.clock && !dependencies.settingsPage) {
        SecurityRepository* repository = dependencies.accountSecurity;
        const Clock* clock = dependencies.clock;
        pages.insert(QStringLiteral("settings"), [repository, clock](RootScaffold& scaffold) -> QWidget* {
            return new SecurityPage(SecurityPageDependencies {
                .repository = *repository,
                .clock = *clock,
                .onBack = scaffold.backActionForPageBeingBuilt(),
            });
        });
    }
    // The key factory is copied into the lambda, so keys are made per page and not when the table
    // is filled.
    if (dependencies.makeE2eeKeys) {
        AuthCubit* session = &dependencies.session;
        pages.insert(
            QStringLiteral("e2ee"), [session, makeKeys = dependencies.makeE2eeKeys](RootScaffold&) -> QWidget* {
                return new E2eeSettingsPage(E2eeSettingsDependencies { session, makeKeys, {} });
            });
    }
    if (dependencies.conflicts) {
        ConflictDetector* detector = dependencies.conflicts;
        // Each page gets a cubit of its own and owns it through the unique_ptr; what the cubits
        // share is the detector's records and clock.
        pages.insert(QStringLiteral("conflicts"), [detector](RootScaffold& scaffold) -> QWidget* {
            return new ConflictsPage(std::make_unique<ConflictsCubit>(detector->records(), detector->clock()),
                scaffold.backActionForPageBeingBuilt());
        });
    }
    return pages;
}

// The Explorer item as far as the share dialog needs it; its answer is not needed, the
// pop-up closes with the dialog.
QCoro::Task<> shareFromShell(
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> share, QWidget* context, ShellShareTarget target)
{
    // Only the id, the drive and the name are filled in; the other fields keep their defaults. A
    // dialog step that starts to rely on another field must have it set here as well.
    DriveItem item;
    item.id = target.itemId;
    item.driveId = target.driveId;
    item.name = target.name;
    // share is a by-value parameter, so it lives in this coroutine's frame until the dialog's task
    // ends. That matters when the function holds a coroutine lambda, whose captures live in the
    // function object and not in its own frame.
    QCoro::Task<bool> sharing = share(context, std::move(item));
    const bool changed = co_await std::move(sharing);
    Q_UNUSED(changed);
}

std::function<QCoro::Task<>(QWidget*, ShellShareTarget)> shellShareStep(
    std::function<QCoro::Task<bool>(QWidget*, DriveItem)> open)
{
    // Empty in, empty out: the presenter can then see that the step is unavailable, where a
    // wrapper around an empty function would throw when called.
    if (!open)
        return {};
    return [open](QWidget* context, ShellShareTarget target) { return shareFromShell(open, context, std::move(target)); };
}

// The root layout carries out the launch intents of Explorer's verbs from its start.
void addLaunchIntents(
    RootScaffold& scaffold, const KorvaneAppDependencies& dependencies, const FilesBrowserPageDependencies& files)
{
    // Without a resolver a path cannot be turned into an item, so no presenter is made and the
    // frame ignores the intents.
    if (!dependencies.shareResolver)
        return;
    ShellShareResolver* resolver = dependencies.shareResolver;
    QPointer<RootScaffold> frame(&scaffold);
    std::function<FilesBrowserPageDependencies()> filesBrowser = dependencies.filesBrowser;
    // The optional steps are passed as empty functions when the file browser offers none. The sync
    // step always returns a task: the frame's own, or a finished one if the frame is gone.
    new ShellIntentPresenter(scaffold,
        ShellIntentDependencies {
            .intents = dependencies.launchIntents,
            .resolve = [resolver](const QString& path) { return resolver->resolve(path); },
            .syncNow = [frame]() -> QCoro::Task<> { return frame ? frame->syncNow() : noSync(); },
            .files = files.files,
            .links = dependencies.linkActions,
            .window = dependencies.window,
            .notifier = dependencies.notifier,
            .showDetails = [filesBrowser](QWidget* context, DriveItem item, int tab) -> QCoro::Task<> {
                // The dependencies are asked for again at each call, so the dialog works with what
                // the file browser uses at that time and not with what it used when the frame was
                // built.
                const FilesBrowserPageDependencies page = filesBrowser();
                const DetailsDialogContext details {
                    .browser = &page.browser, .thumbnails = page.thumbnails, .makeActivityTab = page.makeActivityTab,
                    .makeSharesTab = page.makeSharesTab, .collaborationTabs = page.collaborationTabs };
                return showDetailsDialog(context, details, std::move(item), tab);
            },
            .showShareDialog = files.shareItem
                ? std::function<QCoro::Task<>(QWidget*, ShellShareTarget)>(
                    [share = files.shareItem](QWidget* context, ShellShareTarget target) {
                        return shareFromShell(share, context, std::move(target));
                    })
                : std::function<QCoro::Task<>(QWidget*, ShellShareTarget)>(),
            .showLinkPassword = shellShareStep(files.openLinkPassword),
            .showLinkExpiry = shellShareStep(files.openLinkExpiry),
            .openFile = files.openFile,
        });
}

// A free function, not a coroutine lambda: status is copied into the coroutine frame as a
// parameter, whereas a lambda's capture would vanish with the lambda while the pass is still
// suspended. It also gives the plain Task<> the hook expects, whatever syncOnce() returns.
QCoro::Task<> syncStatusPass(SyncStatusCubit* status)
{
    co_await status->syncOnce();
}

std::function<QCoro::Task<>()> syncPassOf(SyncStatusCubit* status)
{
    // No status holder means an empty hook, not one that does nothing, so the frame can tell the
    // two apart.
    if (!status)
        return {};
    return [status] { return syncStatusPass(status); };
}

// The drawer's "Aide": the build's online help, in the browser.
std::function<bool()> onlineHelpOf(const KorvaneAppDependencies& dependencies)
{
    if (!dependencies.settingsPage)
        return {};
    // The settings dependencies are built once here just to read the address, which then stays
    // fixed for this frame. An empty or malformed URL is not valid, and gives no help action.
    const QUrl address = dependencies.settingsPage().texts.helpUrl;
    if (!address.isValid())
        return {};
    return [address] { return QDesktopServices::openUrl(address); };
}

// The signed-in frame around the branches, with the application-wide holders the file
// browser page works with.
std::function<QWidget*(ShellNavigation&)> rootLayoutBuilder(
    const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // The dependencies are captured by copy because the layout is built after appRouteTable() has
    // returned. The copy is shallow where members are references or pointers: the session and the
    // cubits are still the application's own.
    return [dependencies, go](ShellNavigation& shell) -> QWidget* {
        // Called without a test, as is the dereference of the rail below: appRouteTable() installs
        // this builder only when both are set.
        const FilesBrowserPageDependencies files = dependencies.filesBrowser();
        std::function<FilesBrowserPageDependencies()> filesBrowser = dependencies.filesBrowser;
        auto* scaffold = new RootScaffold(shell,
            RootScaffoldDependencies {
                .session = dependencies.session,
                .activeDrive = dependencies.activeDrive,
                .typeFilter = files.typeFilter,
                .rail = *dependencies.rail,
                .browser = [filesBrowser]() -> FilesBrowserBloc& { return filesBrowser().browser; },
                .makeDrivesList = files.makeDrivesList,
                .go = go,
                .inlinePages = inlinePages(dependencies, files, go),
                .openLocalFolder = dependencies.openLocalFolder,
                .rescanAll = dependencies.rescanAll,
                .syncPass = syncPassOf(dependencies.syncStatus),
                .workspaceType = dependencies.workspaceType,
                .availableUpdate = dependencies.availableUpdate,
                .conflicts = dependencies.conflictCount,
                .notificationsCount = dependencies.notificationsBadge,
                .notifier = dependencies.notifier,
                .uploads = files.uploads,
                .transfers = files.transfers,
                .makeStorageGauge = storageGaugeFactory(dependencies),
                .openOnlineHelp = onlineHelpOf(dependencies),
            });
        // These two steps need the finished scaffold, so they come after its constructor, whose
        // inline pages are only factories at that point.
        addLaunchIntents(*scaffold, dependencies, files);
        addSearchShortcut(*scaffold);
        return scaffold;
    };
}

} // namespace

// Adds the routes in a fixed sequence and the shell last. Each helper decides alone whether its
// pages can exist, so a reduced set of dependencies gives a shorter table and not an error.
RouteTable appRouteTable(const KorvaneAppDependencies& dependencies, std::function<void(const QString&)> go)
{
    // Addresses are taken because the lambdas outlive this call; capturing the dependencies'
    // members by value would try to copy the holders.
    AuthCubit* session = &dependencies.session;
    PasswordResetRequester* passwordReset = &dependencies.passwordReset;
    ActiveDriveCubit* activeDrive = &dependencies.activeDrive;
    RouteTable table;
    table.routes.push_back(
        { QString(AppRoutes::splash), [](const RouteMatch& match) -> QWidget* { return new SplashPage(match.host); } });
    // The first screens of a start are made where they are shown (see RouteMatch::host).
    auto loginPage = [session, passwordReset, adopt = dependencies.adoptSignInPage](
                         const RouteMatch& match) -> QWidget* {
        // A sign-in page that start-up has already painted is taken over if adopt returns one. A
        // null answer, or no adopt function, falls through to a new page, so the route always
        // yields a widget.
        if (adopt) {
            if (QWidget* painted = adopt(match.host))
                return painted;
        }
        return new LoginPage(*session, *passwordReset, match.host);
    };
    table.routes.push_back({ QString(AppRoutes::login), loginPage });
    table.routes.push_back({ QString(AppRoutes::personalDrive),
        [activeDrive, go](const RouteMatch&) -> QWidget* { return new PersonalDrivePage(*activeDrive, go); } });
    addAccountSecurityRoute(table, dependencies, go);
    addSettingsRoutes(table, dependencies, go);
    addPublicLinkRoutes(table, dependencies, go);
    addCollaborationRoutes(table, dependencies, go);
    addSearchAndTrashRoutes(table, dependencies, go);
    addStorageRoutes(table, dependencies, go);
    addAdminRoutes(table, dependencies, go);
    if (dependencies.conflicts) {
        // The router keeps no history: the page has nothing to go back to.
        table.routes.push_back(
            { QString(AppRoutes::conflicts), [detector = dependencies.conflicts](const RouteMatch&) -> QWidget* {
                 return new ConflictsPage(std::make_unique<ConflictsCubit>(detector->records(), detector->clock()));
             } });
    }
    // The root layout's branches, in their order ("/recent", "/pinned", "/shared-with-me",
    // "/"); those whose pages do not exist yet are left out.
    ShellRoute shell;
    // The order of these pushes is the order of the branches. A missing branch closes the gap:
    // without recent files, the pinned branch, if present, becomes index 0, so identify branches
    // by key and not by a fixed position.
    if (std::optional<ShellBranch> recent = recentFilesBranch(dependencies))
        shell.branches.push_back(std::move(*recent));
    // The pinned page lists through one service and opens files through the other, so it needs
    // both.
    if (dependencies.pinning && dependencies.cachedCopies)
        shell.branches.push_back(pinnedBranch(*dependencies.pinning, *dependencies.cachedCopies));
    if (std::optional<ShellBranch> shares = sharesBranch(dependencies))
        shell.branches.push_back(std::move(*shares));
    if (dependencies.filesBrowser) {
        // filesBrowser() is called when the page is made, so the dependencies are not gathered
        // before the branch is shown.
        shell.branches.push_back(ShellBranch { QString(AppRoutes::files),
            [filesBrowser = dependencies.filesBrowser](
                const RouteMatch&) -> QWidget* { return new FilesBrowserPage(filesBrowser()); },
            QString(AppRoutes::filesKey) });
    }
    // Without the rail the branches are still added, but with no layout around them.
    if (dependencies.rail && dependencies.filesBrowser)
        shell.buildLayout = rootLayoutBuilder(dependencies, go);
    // A shell with no branches would have nothing to show, so the table's shell is then left
    // unset.
    if (!shell.branches.empty())
        table.shell = std::move(shell);
    return table;
}

} // namespace korvane

/*
 * Assembles the settings and help pages for two hosts, the signed-in frame and the router. For the
 * settings page, both make a fresh set of dependencies when the page is built, let shared code add
 * the factories of other features' pages, then fill in which paths can be opened and how. The
 * frame answers from its registered pages, the router from a list of routes worked out as the page
 * is built. Without a settings factory nothing is registered.
 */
#include "app/root/settings_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/root/public_link_pages.h"
#include "app/router/app_routes.h"
#include "app/router/pending_invitation_token.h"
#include "app/startup/admin_console_factory.h"
#include "app/startup/storage_page_factory.h"
#include "features/e2ee/presentation/e2ee_settings_page.h"
#include "features/organizations/domain/invitation_url.h"
#include "features/organizations/presentation/invitation_acceptance_page.h"
#include "features/security/presentation/security_page.h"
#include "features/settings/presentation/about_page.h"
#include "features/settings/presentation/help_pages.h"
#include "features/settings/presentation/notifications_settings_page.h"
#include "features/settings/presentation/settings_navigator.h"
#include "features/settings/presentation/settings_page.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/presentation/conflicts_page.h"

#include <QPointer>
#include <memory>

namespace korvane {

namespace {

// The pages of other features the settings lead to, each with its way back.
void addSettingsFactories(SettingsPageDependencies& page, const KorvaneAppDependencies& dependencies,
    const std::function<void(const QString&)>& go)
{
    // The services are dereferenced when the page is made, so without either one the factory is
    // left as it was.
    if (dependencies.accountSecurity && dependencies.clock) {
        // Copied to locals because the lambda runs later, when the dependencies reference may no
        // longer be valid.
        SecurityRepository* repository = dependencies.accountSecurity;
        const Clock* clock = dependencies.clock;
        page.makeSecurityPage = [repository, clock](std::function<void()> back) -> QWidget* {
            return new SecurityPage(
                SecurityPageDependencies { .repository = *repository, .clock = *clock, .onBack = std::move(back) });
        };
    }
    if (dependencies.makeE2eeKeys) {
        AuthCubit* session = &dependencies.session;
        page.makeE2eePage = [session, makeKeys = dependencies.makeE2eeKeys](std::function<void()> back) -> QWidget* {
            return new E2eeSettingsPage(E2eeSettingsDependencies { session, makeKeys, std::move(back) });
        };
    }
    if (dependencies.conflicts) {
        ConflictDetector* detector = dependencies.conflicts;
        page.makeConflictsPage = [detector](std::function<void()> back) -> QWidget* {
            // A new cubit is built for each page and handed over to it; the detector is borrowed
            // and must outlive the factory.
            return new ConflictsPage(
                std::make_unique<ConflictsCubit>(detector->records(), detector->clock()), std::move(back));
        };
    }
    // The landing page is pushed over the window, back to the settings as they were.
    if (const std::optional<PublicPagesContext> links = publicPagesContext(dependencies, go))
        page.openPublicLink = [context = *links](QWidget* from) { PublicLinkLandingPage::pushOver(from, context); };
    page.makeAdminPage = adminConsoleFactory(dependencies);
    if (dependencies.organizations && dependencies.clock) {
        AuthCubit* session = &dependencies.session;
        OrganizationRepository* repository = dependencies.organizations;
        const Clock* clock = dependencies.clock;
        // Turns what was typed into a token; the factory below takes the token, not the text.
        page.invitationToken = [](const QString& typed) { return InvitationUrl::tokenFrom(typed); };
        page.makeInvitationPage = [session, repository, clock, go](const QString& token, std::function<void()> back) -> QWidget* {
            // Process-wide, so a token remembered here is held in the same place the invitation
            // route's page uses.
            PendingInvitationToken* pending = &PendingInvitationToken::processWide();
            return new InvitationAcceptancePage(InvitationAcceptanceDependencies {
                .session = *session,
                .repository = *repository,
                .clock = *clock,
                .token = token,
                .go = go,
                .rememberToken = [pending](const QString& kept) { pending->set(kept); },
                .forgetToken = [pending] { pending->clear(); },
                .onBack = std::move(back),
            });
        };
    }
}

QWidget* settingsInFrame(RootScaffold& scaffold, const KorvaneAppDependencies& dependencies,
    const std::function<void(const QString&)>& go)
{
    // The actions below may outlive the frame; they test this pointer, which turns null when the
    // frame is destroyed.
    QPointer<RootScaffold> frame(&scaffold);
    SettingsPageDependencies page = dependencies.settingsPage();
    // The files share the location of these settings: a page they lead to that asks for
    // the files (a shared link's "Mes fichiers") has the frame show them, or the router,
    // already there, would leave the settings in place.
    const std::function<void(const QString&)> goFromFrame = [frame, go](const QString& location) {
        if (location == QLatin1String(AppRoutes::files) && frame)
            frame->selectSidebarEntry(QStringLiteral("home"));
        // Runs in both cases: for the files, the frame has switched to its home entry before the
        // router is asked.
        go(location);
    };
    // Takes goFromFrame rather than go, so the public-link and invitation pages opened from here
    // get the files shown by the frame.
    addSettingsFactories(page, dependencies, goFromFrame);
    // The frame knows its pages by name without the slash: "/help" becomes "help" and can be
    // opened if such a page is registered.
    page.canOpen = [frame](const QString& path) { return frame && frame->hasPage(path.mid(1)); };
    page.open = [frame](const QString& path) {
        if (frame)
            frame->openOnTop(path);
    };
    return new SettingsPage(std::move(page));
}

} // namespace

void addSettingsPages(QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages,
    const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // An empty factory would throw when called, so neither page is registered without it.
    if (!dependencies.settingsPage)
        return;
    // The dependencies are captured by copy, since the page is built when the frame asks for it,
    // after this call has returned.
    pages.insert(QStringLiteral("settings"),
        [dependencies, go](RootScaffold& scaffold) { return settingsInFrame(scaffold, dependencies, go); });
    // Help needs the texts alone, so the settings factory is captured instead of all the
    // dependencies.
    pages.insert(QStringLiteral("help"), [makeSettings = dependencies.settingsPage](RootScaffold&) -> QWidget* {
        return new SettingsNavigator(new HelpPage(makeSettings().texts));
    });
}

void addSettingsRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    if (!dependencies.settingsPage)
        return;
    const auto makeSettings = dependencies.settingsPage;
    // The router keeps no history: the settings go back home, their pages to the settings.
    table.routes.push_back({ QString(AppRoutes::settings), [dependencies, go](const RouteMatch&) -> QWidget* {
                                SettingsPageDependencies page = dependencies.settingsPage();
                                // Here go is passed unwrapped: there is no frame to switch to the
                                // files.
                                addSettingsFactories(page, dependencies, go);
                                // The routes of the storage page and the activity feed, as the
                                // route table holds them: their back actions go home.
                                QStringList routes;
                                // The same test decides whether addStorageRoutes adds the storage
                                // route, so the settings don't offer a path the table lacks.
                                if (storagePageFactory(dependencies))
                                    routes << QString(AppRoutes::storage);
                                if (dependencies.makeActivityFeed)
                                    routes << QString(AppRoutes::activity);
                                // Compared as whole route strings, with nothing cut off as in the
                                // frame.
                                page.canOpen = [routes](const QString& path) { return routes.contains(path); };
                                page.open = [routes, go](const QString& path) {
                                    // Checked again on opening, so a path outside the list is
                                    // ignored rather than sent to the router.
                                    if (routes.contains(path))
                                        go(path);
                                };
                                page.onBack = [go] { go(QString(AppRoutes::files)); };
                                return new SettingsPage(std::move(page));
                            } });
    // Shared by the about and notifications routes; help below goes to the files instead.
    const auto backToSettings = [go] { go(QString(AppRoutes::settings)); };
    table.routes.push_back({ QString(AppRoutes::settingsAbout), [makeSettings, backToSettings](const RouteMatch&) -> QWidget* {
                                // A new set of dependencies is made for this page, from which it
                                // takes the texts, the version and the update check.
                                const SettingsPageDependencies page = makeSettings();
                                return new SettingsNavigator(
                                    new AboutPage(page.texts, page.version, page.checkForUpdate, backToSettings));
                            } });
    table.routes.push_back({ QString(AppRoutes::settingsNotifications),
        [makeSettings, backToSettings](const RouteMatch&) -> QWidget* {
            return new SettingsNavigator(new NotificationsSettingsPage(makeSettings().notifications, backToSettings));
        } });
    table.routes.push_back({ QString(AppRoutes::help), [makeSettings, go](const RouteMatch&) -> QWidget* {
                                return new SettingsNavigator(
                                    new HelpPage(makeSettings().texts, [go] { go(QString(AppRoutes::files)); }));
                            } });
}

} // namespace korvane

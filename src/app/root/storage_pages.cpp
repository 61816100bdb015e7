/*
 * Registers the storage, organization and invitation pages and makes the storage gauge. Storage
 * and organization each come from a factory that takes a back action, which lets the same factory
 * serve the frame, with the frame's own way back, and the router, with a return to the files. The
 * invitation page is added here as a route alone, its token read from the route match. A missing
 * service means an empty factory or no route, and the registration code tests for it.
 */
#include "app/root/storage_pages.h"

#include "app/config/app_config.h"
#include "app/root/korvane_app_dependencies.h"
#include "app/router/app_routes.h"
#include "app/router/pending_invitation_token.h"
#include "app/startup/storage_page_factory.h"
#include "features/organizations/presentation/invitation_acceptance_page.h"
#include "features/organizations/presentation/organization_page.h"
#include "features/quota/presentation/rail_storage_gauge.h"
#include "features/shell/presentation/root_scaffold.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace korvane {

std::function<QWidget*(std::function<void()>)> organizationPageFactory(const KorvaneAppDependencies& dependencies)
{
    // An empty function stands for no page; addStoragePages and addStorageRoutes test it before
    // registering.
    if (!dependencies.organizations)
        return {};
    AuthCubit* session = &dependencies.session;
    OrganizationRepository* repository = dependencies.organizations;
    auto activeOrganization = dependencies.activeOrganizationId;
    // The session and the repository are held as pointers and must outlive the returned factory.
    return [session, repository, activeOrganization](std::function<void()> onBack) -> QWidget* {
        return new OrganizationPage(OrganizationPageDependencies {
            .session = *session,
            .repository = *repository,
            .activeOrganizationId = activeOrganization,
            .publicShareBase = AppConfig::compiledValues().publicShareUrl,
            .onBack = std::move(onBack),
        });
    };
}

namespace {

// Adapts a factory that wants a back action to the frame's page signature. The action is asked for
// inside the lambda because it belongs to the page being built at that moment, not to the time of
// registration.
std::function<QWidget*(RootScaffold&)> inlinePage(std::function<QWidget*(std::function<void()>)> make)
{
    return [make](RootScaffold& scaffold) -> QWidget* { return make(scaffold.backActionForPageBeingBuilt()); };
}

} // namespace

void addStoragePages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies)
{
    if (StoragePageFactory storage = storagePageFactory(dependencies))
        pages.insert(QStringLiteral("storage"), inlinePage(storage));
    if (auto organization = organizationPageFactory(dependencies))
        pages.insert(QStringLiteral("organization"), inlinePage(organization));
}

void addStorageRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    // The router keeps no history: the pages go home.
    const std::function<void()> home = [go] { go(QString(AppRoutes::files)); };
    if (StoragePageFactory storage = storagePageFactory(dependencies)) {
        table.routes.push_back(
            { QString(AppRoutes::storage), [storage, home](const RouteMatch&) -> QWidget* { return storage(home); } });
    }
    if (auto organization = organizationPageFactory(dependencies)) {
        table.routes.push_back({ QString(AppRoutes::adminOrganization),
            [organization, home](const RouteMatch&) -> QWidget* { return organization(home); } });
    }
    // Both services are dereferenced in the lambda, so the route is left out when either is
    // missing.
    if (dependencies.organizations && dependencies.clock) {
        AuthCubit* session = &dependencies.session;
        OrganizationRepository* repository = dependencies.organizations;
        const Clock* clock = dependencies.clock;
        table.routes.push_back({ QString(AppRoutes::invitation),
            [session, repository, clock, go](const RouteMatch& match) -> QWidget* {
                // Held process-wide, so a token the page remembers is still there after the page
                // is destroyed.
                PendingInvitationToken* pending = &PendingInvitationToken::processWide();
                return new InvitationAcceptancePage(InvitationAcceptanceDependencies {
                    .session = *session,
                    .repository = *repository,
                    .clock = *clock,
                    .token = match.params.value(QStringLiteral("token")),
                    .go = go,
                    .rememberToken = [pending](const QString& token) { pending->set(token); },
                    .forgetToken = [pending] { pending->clear(); },
                    .onBack = {},
                });
            } });
    }
}

std::function<QWidget*(QWidget*)> storageGaugeFactory(const KorvaneAppDependencies& dependencies)
{
    // Without a quota holder the caller receives an empty function and must test it before
    // calling.
    if (!dependencies.shownQuota)
        return {};
    ShownQuotaCubit* quota = dependencies.shownQuota;
    // The gauge only shows the figure: the storage page has its own entries.
    return [quota](QWidget* parent) -> QWidget* { return new RailStorageGauge(*quota, parent); };
}

} // namespace korvane

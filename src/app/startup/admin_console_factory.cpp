/*
 * Builds the factories for the groups page and the administration console. adminConsoleFactory()
 * collects one page factory per section whose dependencies are present, then returns a function
 * that hands this table to a new home page on each call. Which sections exist is thus settled when
 * the factory is made, while the pages themselves are created later. The services are captured as
 * pointers, so they must outlive the returned functions.
 */
#include "app/startup/admin_console_factory.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/root/storage_pages.h"
#include "features/admin/presentation/admin_antivirus_page.h"
#include "features/admin/presentation/admin_dlp_pages.h"
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/admin/presentation/admin_sharing_policies_page.h"
#include "features/admin/presentation/admin_watermark_page.h"
#include "features/admin/presentation/admin_webhooks_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/presentation/admin_group_quotas_page.h"
#include "features/quotas/presentation/admin_org_quota_page.h"
#include "features/sharing/application/recipient_search_cubit.h"

namespace korvane {

std::function<QWidget*(std::function<void()> onBack)> groupsPageFactory(const KorvaneAppDependencies& dependencies)
{
    // An empty function means "no such page"; adminConsoleFactory() tests for it before adding the
    // section.
    if (!dependencies.groups)
        return {};
    AuthCubit* session = &dependencies.session;
    GroupRepository* repository = dependencies.groups;
    // The callables are copied into the factory, which therefore does not read the dependencies
    // again when a page is opened.
    auto activeOrganization = dependencies.activeOrganizationId;
    auto makeSearch = dependencies.makeRecipientSearch;
    return [session, repository, activeOrganization, makeSearch](
               std::function<void()> onBack) -> QWidget* {
        // No parent is passed, so whoever calls the factory has to place the widget or delete it.
        return new GroupsPage(GroupsPageDependencies {
            .session = *session,
            .repository = *repository,
            .activeOrganizationId = activeOrganization,
            .makeRecipientSearch = makeSearch,
            .onBack = std::move(onBack),
        });
    };
}

AdminPageFactory adminConsoleFactory(const KorvaneAppDependencies& dependencies)
{
    // A section without its dependencies gets no entry here, rather than an entry with an empty
    // factory.
    QHash<AdminSection, AdminPageFactory> pages;
    if (auto groups = groupsPageFactory(dependencies))
        pages.insert(AdminSection::groups, groups);
    if (auto organization = organizationPageFactory(dependencies))
        pages.insert(AdminSection::organization, organization);
    if (AdminAntivirusDatasource* antivirus = dependencies.adminAntivirus) {
        pages.insert(AdminSection::antivirus, [antivirus](std::function<void()> onBack) -> QWidget* {
            return new AdminAntivirusPage(*antivirus, std::move(onBack));
        });
    }
    // One datasource serves two sections, rules and findings, so they appear or stay out together.
    if (DlpAdminDatasource* dlp = dependencies.dlpAdmin) {
        pages.insert(AdminSection::dlpRules,
            [dlp](std::function<void()> onBack) -> QWidget* { return new AdminDlpRulesPage(*dlp, std::move(onBack)); });
        pages.insert(AdminSection::dlpFindings, [dlp](std::function<void()> onBack) -> QWidget* {
            return new AdminDlpFindingsPage(*dlp, std::move(onBack));
        });
    }
    // Here the dependency is itself a maker of the page's cubit: the page receives the maker, not
    // a finished cubit.
    if (auto makeCubit = dependencies.makeSharingPolicies) {
        pages.insert(AdminSection::sharingPolicies, [makeCubit](std::function<void()> onBack) -> QWidget* {
            return new AdminSharingPoliciesPage({ .makeCubit = makeCubit, .onBack = std::move(onBack) });
        });
    }
    if (auto makeCubit = dependencies.makeWatermark) {
        pages.insert(AdminSection::watermark, [makeCubit](std::function<void()> onBack) -> QWidget* {
            return new AdminWatermarkPage({ .makeCubit = makeCubit, .onBack = std::move(onBack) });
        });
    }
    // All three are needed: the page dereferences the repository and is given both callables. If
    // one is absent, the section is left out.
    if (dependencies.makeGroupQuotas && dependencies.groups && dependencies.activeOrganizationId) {
        GroupRepository* groups = dependencies.groups;
        auto makeCubit = dependencies.makeGroupQuotas;
        auto activeOrganization = dependencies.activeOrganizationId;
        pages.insert(AdminSection::groupQuotas,
            [makeCubit, groups, activeOrganization](std::function<void()> onBack) -> QWidget* {
                return new AdminGroupQuotasPage({ .makeCubit = makeCubit,
                    .groups = *groups,
                    .activeOrganizationId = activeOrganization,
                    .onBack = std::move(onBack) });
            });
    }
    // This does not depend on the groups repository. With both makers and the breakdown present
    // but no repository, the console has the organization quota section and lacks the group quotas
    // one.
    if (dependencies.makeOrgQuota && dependencies.makeGroupQuotas && dependencies.quotaBreakdown) {
        auto makeOrgQuota = dependencies.makeOrgQuota;
        auto makeGroupQuotas = dependencies.makeGroupQuotas;
        // The breakdown is an existing object that each opening of the page shares, unlike the two
        // makers beside it.
        QuotaBreakdownCubit* breakdown = dependencies.quotaBreakdown;
        pages.insert(AdminSection::organizationQuota,
            [makeOrgQuota, makeGroupQuotas, breakdown](std::function<void()> onBack) -> QWidget* {
                return new AdminOrgQuotaPage({ .makeOrgQuota = makeOrgQuota,
                    .makeGroupQuotas = makeGroupQuotas,
                    .breakdown = *breakdown,
                    .onBack = std::move(onBack) });
            });
    }
    if (WebhooksAdminDatasource* webhooks = dependencies.webhooksAdmin) {
        pages.insert(AdminSection::webhooks, [webhooks](std::function<void()> onBack) -> QWidget* {
            return new AdminWebhooksPage(AdminWebhooksPageDependencies { *webhooks, std::move(onBack) });
        });
    }
    AuthCubit* session = &dependencies.session;
    // The table is captured by value, so it stays valid after this function returns, and each
    // console opened gets the same sections.
    return [session, pages](std::function<void()> onBack) -> QWidget* {
        return new AdminHomePage(AdminHomeDependencies { .session = *session, .pages = pages, .onBack = std::move(onBack) });
    };
}

} // namespace korvane

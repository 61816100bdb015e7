#include "app/startup/admin_console_factory.h"

#include "app/root/korvane_app_dependencies.h"
#include "app/root/storage_pages.h"
#include "features/admin/presentation/admin_webhooks_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/sharing/application/recipient_search_cubit.h"

namespace korvane {

std::function<QWidget*(std::function<void()> onBack)> groupsPageFactory(const KorvaneAppDependencies& dependencies)
{
    if (!dependencies.groups)
        return {};
    AuthCubit* session = &dependencies.session;
    GroupRepository* repository = dependencies.groups;
    auto activeOrganization = dependencies.activeOrganizationId;
    auto makeSearch = dependencies.makeRecipientSearch;
    return [session, repository, activeOrganization, makeSearch](std::function<void()> onBack) -> QWidget* {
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
    QHash<AdminSection, AdminPageFactory> pages;
    if (auto groups = groupsPageFactory(dependencies))
        pages.insert(AdminSection::groups, groups);
    if (auto organization = organizationPageFactory(dependencies))
        pages.insert(AdminSection::organization, organization);
    if (WebhooksAdminDatasource* webhooks = dependencies.webhooksAdmin) {
        pages.insert(AdminSection::webhooks, [webhooks](std::function<void()> onBack) -> QWidget* {
            return new AdminWebhooksPage(AdminWebhooksPageDependencies { *webhooks, std::move(onBack) });
        });
    }
    AuthCubit* session = &dependencies.session;
    return [session, pages](std::function<void()> onBack) -> QWidget* {
        return new AdminHomePage(AdminHomeDependencies { .session = *session, .pages = pages, .onBack = std::move(onBack) });
    };
}

} // namespace korvane

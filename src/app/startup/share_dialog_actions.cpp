/*
 * Turns the locator's sharing services into callbacks for the share dialog, the ownership transfer
 * and the shares tab. Each factory checks registration once and answers an empty function when it
 * fails, so callers test the function before calling it. The callbacks keep only the locator's
 * address and fetch services when invoked, so the locator must outlive them.
 */
#include "app/startup/share_dialog_actions.h"

#include "app/config/app_config.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "features/files/application/permission_cache_service.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/sharing/domain/public_link_url.h"
#include "features/sharing/presentation/item_shares_tab.h"
#include "features/sharing/presentation/share_hub_dialog.h"
#include "features/sharing/presentation/transfer_ownership_dialog.h"

#include <QSet>
#include <QStringList>

namespace korvane {

namespace {

// Clock is not part of this check although every callback fetches it, so it has to be registered
// as well.
bool shareServicesRegistered(ServiceLocator& locator)
{
    return locator.isRegistered<ShareRemoteDatasource>() && locator.isRegistered<PermissionCacheService>();
}

ShareHubServices shareHubServicesOf(ServiceLocator& l)
{
    // The trailing braces leave the link part empty; it is filled below only when the public link
    // service is registered, so sharing with people works without it.
    ShareHubServices services { l.get<ShareRemoteDatasource>(), l.get<PermissionCacheService>(), l.get<Clock>(), {} };
    if (l.isRegistered<PublicLinkRemoteDatasource>()) {
        const AppConfig config;
        // Kept in a local so that begin() and end() below come from the same list; the set drops
        // duplicate hosts.
        const QStringList hosts = config.docsEditorHosts();
        services.links = &l.get<PublicLinkRemoteDatasource>();
        services.linkUrls.emplace(config.publicShareUrl(), QSet<QString>(hosts.begin(), hosts.end()));
    }
    return services;
}

} // namespace

std::function<QCoro::Task<bool>(QWidget*, DriveItem)> shareDialogAction(ServiceLocator& locator, ShareHubFocus focus)
{
    if (!shareServicesRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    // The focus is fixed when the action is made, whereas the services are gathered anew at each
    // opening.
    return [l, focus](QWidget* context, DriveItem item) {
        return ShareHubDialog::show(context, shareHubServicesOf(*l), item.driveId, item.id, item.name, focus);
    };
}

std::function<QCoro::Task<bool>(QWidget*, DriveItem)> transferOwnershipAction(ServiceLocator& locator)
{
    if (!shareServicesRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* context, DriveItem item) {
        TransferOwnershipServices services { l->get<ShareRemoteDatasource>(), l->get<PermissionCacheService>(),
            l->get<Clock>(), {} };
        return TransferOwnershipDialog::show(context, std::move(services), item.driveId, item.id, item.name);
    };
}

std::function<QWidget*(const DriveItem&, QWidget*)> sharesTabFactory(ServiceLocator& locator)
{
    if (!shareServicesRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    return [l](const DriveItem& item, QWidget* parent) -> QWidget* {
        // Made with a bare new and handed its parent, which deletes it under Qt's ownership; with
        // a null parent that falls to the caller.
        return new ItemSharesTab(l->get<ShareRemoteDatasource>(), l->get<PermissionCacheService>(), l->get<Clock>(),
            item.driveId, item.id, parent);
    };
}

} // namespace korvane

#include "app/startup/share_dialog_actions.h"

#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "features/files/application/permission_cache_service.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/sharing/presentation/item_shares_tab.h"
#include "features/sharing/presentation/share_hub_dialog.h"

namespace korvane {

namespace {

bool shareServicesRegistered(ServiceLocator& locator)
{
    return locator.isRegistered<ShareRemoteDatasource>() && locator.isRegistered<PermissionCacheService>();
}

} // namespace

std::function<QCoro::Task<bool>(QWidget*, DriveItem)> shareDialogAction(ServiceLocator& locator)
{
    if (!shareServicesRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* context, DriveItem item) {
        ShareHubServices services { l->get<ShareRemoteDatasource>(), l->get<PermissionCacheService>(), l->get<Clock>(), {} };
        return ShareHubDialog::show(context, std::move(services), item.driveId, item.id, item.name);
    };
}

std::function<QWidget*(const DriveItem&, QWidget*)> sharesTabFactory(ServiceLocator& locator)
{
    if (!shareServicesRegistered(locator))
        return {};
    ServiceLocator* l = &locator;
    return [l](const DriveItem& item, QWidget* parent) -> QWidget* {
        return new ItemSharesTab(l->get<ShareRemoteDatasource>(), l->get<PermissionCacheService>(), l->get<Clock>(),
            item.driveId, item.id, parent);
    };
}

} // namespace korvane

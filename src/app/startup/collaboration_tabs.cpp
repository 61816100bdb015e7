/*
 * Fills a set of optional callbacks that create the collaboration views of a drive item.
 * Registration is checked once, when the set is made, and a callback whose services are absent
 * stays unset. The services themselves are looked up in the locator only when a view is opened.
 */
#include "app/startup/collaboration_tabs.h"

#include "app/locator/registrations.h"
#include "core/locator/service_locator.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/presentation/item_collaboration_views.h"
#include "platform_adapter/platform_paths.h"

namespace korvane {

ItemCollaborationTabs collaborationTabsFactory(ServiceLocator& locator)
{
    ItemCollaborationTabs tabs;
    // The callbacks keep this pointer, so the locator must outlive them, and the registrations
    // checked below must still be there when they run.
    ServiceLocator* l = &locator;
    // Both version views need the remote source and the platform paths, so one check covers the
    // tab and the drawer.
    if (locator.isRegistered<VersionRemoteDatasource>() && locator.isRegistered<PlatformPaths>()) {
        tabs.makeVersionsTab = [l](const DriveItem& item, QWidget* parent) -> QWidget* {
            return new ItemVersionsTab(
                l->get<VersionRemoteDatasource>(), l->get<PlatformPaths>(), item.driveId, item.id, item.name, parent);
        };
        tabs.showVersionHistory = [l](QWidget* context, DriveItem item) {
            return VersionHistoryDrawer::show(
                context, l->get<VersionRemoteDatasource>(), l->get<PlatformPaths>(), item.driveId, item.id, item.name);
        };
    }
    if (locator.isRegistered<CommentsRemoteDatasource>()) {
        tabs.makeCommentsTab = [l](const DriveItem& item, QWidget* parent) -> QWidget* {
            return new ItemCommentsTab(l->get<CommentsRemoteDatasource>(), item.driveId, item.id,
                [l] { return locator::currentUserId(*l); }, parent);
        };
    }
    if (locator.isRegistered<ItemTagsCubit>()) {
        tabs.makeTagsTab = [l](const DriveItem& item, QWidget* parent) -> QWidget* {
            return new ItemTagsTab(l->create<ItemTagsCubit>(), item.driveId, item.id, parent);
        };
    }
    if (locator.isRegistered<ItemLockCubit>()) {
        tabs.makeLockSection = [l](const DriveItem& item, QWidget* parent) -> QWidget* {
            return new LockSection(l->create<ItemLockCubit>(), item.driveId, item.id, parent);
        };
    }
    return tabs;
}

} // namespace korvane

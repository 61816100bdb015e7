/*
 * Takes the user from a search hit to its folder by sending events to the browser, after switching
 * the active drive when needed.
 */
#include "features/search/presentation/open_folder_hit.h"

#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/domain/drive.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_browser_event.h"

namespace korvane {

QCoro::Task<bool> openFolderHit(QPointer<ActiveDriveCubit> activeDrive, QPointer<FilesBrowserBloc> browser, DriveItem folder)
{
    if (!activeDrive || !browser)
        co_return false;
    const auto* loaded = activeDrive->as<ActiveDriveLoaded>();
    const bool otherDrive = !loaded || loaded->drive.id != folder.driveId;
    if (otherDrive) {
        co_await activeDrive->select(folder.driveId);
        // Either object can be destroyed while the switch is awaited, so both pointers are tested
        // again before use.
        if (!activeDrive || !browser)
            co_return false;
        // The state is read afresh because `loaded` dates from before the switch.
        const auto* now = activeDrive->as<ActiveDriveLoaded>();
        if (!now || now->drive.id != folder.driveId)
            co_return false;
        browser->add(OpenRoot { folder.driveId });
    }
    browser->add(OpenFolder { folder });
    co_return true;
}

} // namespace korvane

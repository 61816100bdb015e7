/*
 * Works out how to bring the file browser to a folder, then does it. The decision is a plain
 * function of the loaded drive's id and the folder; the second function reads that id and carries
 * the steps out.
 */
#include "features/collaboration/application/gallery_folder_steps.h"

#include "core/common/fire_and_forget.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/active_drive_state.h"
#include "features/files/application/files_browser_bloc.h"

namespace korvane {

GalleryFolderSteps galleryFolderSteps(const std::optional<QString>& loadedDriveId, const DriveItem& folder)
{
    GalleryFolderSteps steps;
    // With "d1" loaded and a folder on "d2", the steps select "d2", open its root, then the
    // folder. With "d2" loaded, only the folder is opened.
    if (!loadedDriveId || *loadedDriveId != folder.driveId) {
        steps.selectDrive = folder.driveId;
        steps.events.append(OpenRoot { folder.driveId });
    }
    steps.events.append(OpenFolder { folder });
    return steps;
}

void openGalleryFolder(ActiveDriveCubit& activeDrive, FilesBrowserBloc& browser, const DriveItem& folder)
{
    std::optional<QString> loaded;
    if (const auto* drive = activeDrive.as<ActiveDriveLoaded>())
        loaded = drive->drive.id;
    const GalleryFolderSteps steps = galleryFolderSteps(loaded, folder);
    if (steps.selectDrive)
        fireAndForget(activeDrive.select(*steps.selectDrive), QStringLiteral("choix du drive d'un dossier récent"));
    for (const FilesBrowserEvent& event : steps.events)
        browser.add(event);
}

} // namespace korvane

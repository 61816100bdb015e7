#pragma once

#include "features/files/application/files_browser_event.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class ActiveDriveCubit;
class FilesBrowserBloc;

// What brings the file browser to a folder of the home gallery: the drive to make
// active first when the folder lies on another drive (or none is loaded), then the
// browser's events in order.
struct GalleryFolderSteps {
    std::optional<QString> selectDrive;
    QList<FilesBrowserEvent> events;
};

GalleryFolderSteps galleryFolderSteps(const std::optional<QString>& loadedDriveId, const DriveItem& folder);

// Carries the steps out; the drive is selected without waiting for it.
void openGalleryFolder(ActiveDriveCubit& activeDrive, FilesBrowserBloc& browser, const DriveItem& folder);

} // namespace korvane

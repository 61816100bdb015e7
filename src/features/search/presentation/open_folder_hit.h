#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QPointer>

namespace korvane {

class ActiveDriveCubit;
class FilesBrowserBloc;

// Shows a folder found by a search in the browser. A folder of another drive (or any
// folder while no drive is loaded) opens only once the switch to its drive has
// completed, at that drive's root first; a failed switch opens nothing. True when the
// folder was opened.
QCoro::Task<bool> openFolderHit(QPointer<ActiveDriveCubit> activeDrive, QPointer<FilesBrowserBloc> browser, DriveItem folder);

} // namespace korvane

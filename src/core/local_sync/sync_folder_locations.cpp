/*
 * Defines the folder lookup interface's virtual destructor out of line.
 */
#include "core/local_sync/sync_folder_locations.h"

namespace korvane {

SyncFolderLocations::~SyncFolderLocations() = default;

} // namespace korvane

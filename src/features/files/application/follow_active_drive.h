#pragma once

namespace korvane {

class ActiveDriveCubit;
class NavigationHistoryCubit;
class PermissionCacheService;

// The browser's cached permissions and its history belong to the drive they were made
// in. When the active drive announces that it leaves that drive, both are dropped, the
// permissions first, before anything of the next drive shows. The connection lasts as
// long as the history.
void followActiveDrive(
    ActiveDriveCubit& activeDrive, PermissionCacheService& permissions, NavigationHistoryCubit& history);

} // namespace korvane

#include "features/files/application/follow_active_drive.h"

#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/permission_cache_service.h"

#include <QObject>

namespace korvane {

void followActiveDrive(
    ActiveDriveCubit& activeDrive, PermissionCacheService& permissions, NavigationHistoryCubit& history)
{
    PermissionCacheService* cache = &permissions;
    NavigationHistoryCubit* entries = &history;
    // A direct connection: the drive publishes its next state only once this returns.
    QObject::connect(
        &activeDrive, &ActiveDriveCubit::leavingDrive, &history,
        [cache, entries] {
            cache->clear();
            entries->clear();
        },
        Qt::DirectConnection);
}

} // namespace korvane

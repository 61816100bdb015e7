#pragma once

#include "services/cleanup/local_data_purge_service.h"
#include "services/cleanup/uninstall_cleanup_result.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>

namespace korvane {

class DiscardConfirmation;

// The device's maintenance actions as the settings page runs them, each step supplied
// by the application so that the order is decided here once.
struct DeviceMaintenanceSteps {
    // Stops everything that could carry a local change to the service: the server sync
    // cycles, the mirror with its watcher and its outbox.
    std::function<QCoro::Task<>()> stopSync;
    // Starts again what stopSync stopped, when the session goes on.
    std::function<void()> resumeSync;
    std::function<QCoro::Task<LocalDataPurgeOutcome>(DiscardConfirmation&)> purge;
    // The uninstall cleanup of the active account, sync folders not kept.
    std::function<QCoro::Task<UninstallCleanupResult>(DiscardConfirmation&)> cleanup;
    std::function<QCoro::Task<>()> signOut;
};

struct DeviceUnlinkOutcome {
    // The user kept the unsynced work: nothing was removed, the session goes on.
    bool declined = false;
    bool signedOut = false;
    // What went wrong and stopped the unlinking before the sign-out. The session goes on,
    // and so does the sync the unlinking had stopped.
    QStringList failures;
    // Folders the safety test refused: left in place, the unlinking went on.
    QStringList keptFolders;
    // Sync folders the cleanup deleted before it failed: nothing is mirrored there now.
    QStringList deletedFolders;

    bool operator==(const DeviceUnlinkOutcome&) const = default;
};

class DeviceMaintenance {
public:
    explicit DeviceMaintenance(DeviceMaintenanceSteps steps);

    // The sync stays stopped while the tables are emptied, so an empty snapshot is never
    // read as every item deleted on the service. Rethrows the purge's error.
    QCoro::Task<LocalDataPurgeOutcome> purgeLocalData(DiscardConfirmation& confirmation);

    // Sync stopped, then the cleanup, then the sign-out. A cleanup that failed a step (or
    // threw) leaves the session open so that the user can try again, and starts again
    // what it stopped: a device still linked keeps syncing. Rethrows the sign-out's error.
    QCoro::Task<DeviceUnlinkOutcome> unlinkDevice(DiscardConfirmation& confirmation);

    // The failures a cleanup reports, in French, for the unlink's message.
    static QStringList failuresOf(const UninstallCleanupResult& result);
    // What a failed unlinking tells the user: what failed, that the device stays linked,
    // and what syncs meanwhile.
    static QString failureMessage(const DeviceUnlinkOutcome& outcome);

private:
    QCoro::Task<LocalDataPurgeOutcome> purgeWhileStopped(DiscardConfirmation& confirmation);

    DeviceMaintenanceSteps m_steps;
};

} // namespace korvane

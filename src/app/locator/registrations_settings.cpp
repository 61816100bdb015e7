#include "app/locator/registrations.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/locator/service_locator.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "platform_adapter/preferences.h"
#include "services/cleanup/desktop_uninstall_cleanup_service.h"
#include "services/cleanup/local_data_purge_service.h"

namespace korvane::locator {

namespace {

template <typename T> T* settingsLookup(ServiceLocator& locator)
{
    return locator.isRegistered<T>() ? &locator.get<T>() : nullptr;
}

// The server cycles first, so that no snapshot is read from tables being emptied, then
// the mirror, so that neither the watcher nor the outbox carries a local deletion.
QCoro::Task<> stopSyncForMaintenance(SyncStatusCubit* status, RealLocalSyncEngine* engine)
{
    if (status)
        status->stop();
    if (engine) {
        QCoro::Task<> pausing = engine->pause();
        co_await std::move(pausing);
    }
}

QCoro::Task<> resumeMirror(RealLocalSyncEngine* engine)
{
    // The unlinking's cleanup stops the mirror outright before it deletes the sync
    // folder: one that failed after that leaves no hold to end but a mirror to start
    // again, on the same account, which finds its folder as the cleanup left it.
    if (engine->isRunning())
        co_await engine->resume();
    else
        co_await engine->start();
}

void resumeSyncAfterMaintenance(SyncStatusCubit* status, RealLocalSyncEngine* engine, ActiveDriveCubit* activeDrive)
{
    if (engine)
        fireAndForget(resumeMirror(engine), QStringLiteral("reprise du miroir local"));
    const auto* loaded = activeDrive ? activeDrive->as<ActiveDriveLoaded>() : nullptr;
    if (status && loaded)
        fireAndForget(status->start(loaded->drive.id), QStringLiteral("reprise de la synchronisation"));
}

QCoro::Task<LocalDataPurgeOutcome> purgeForSettings(LocalDataPurgeService* purge, DiscardConfirmation* confirmation)
{
    const LocalDataPurgeOutcome outcome = co_await purge->purgeAll(*confirmation);
    co_return outcome;
}

QCoro::Task<UninstallCleanupResult> unlinkCleanup(
    DesktopUninstallCleanupService* cleanup, DiscardConfirmation* confirmation)
{
    const UninstallCleanupResult result
        = co_await cleanup->run(UninstallCleanupScope::activeAccount, false, *confirmation);
    co_return result;
}

QCoro::Task<> signOutAfterUnlink(AuthCubit* session)
{
    co_await session->logout();
}

} // namespace

void registerSettings(ServiceLocator& locator)
{
    locator.registerLazySingleton<LocaleCubit>(
        [](ServiceLocator& l) { return std::make_shared<LocaleCubit>(l.get<Preferences>()); });
    locator.registerLazySingleton<NotificationsPreferencesCubit>(
        [](ServiceLocator& l) { return std::make_shared<NotificationsPreferencesCubit>(l.get<Preferences>()); });
    locator.registerLazySingleton<DeviceMaintenance>([](ServiceLocator& l) {
        SyncStatusCubit* status = settingsLookup<SyncStatusCubit>(l);
        RealLocalSyncEngine* engine = settingsLookup<RealLocalSyncEngine>(l);
        ActiveDriveCubit* activeDrive = &l.get<ActiveDriveCubit>();
        LocalDataPurgeService* purge = &l.get<LocalDataPurgeService>();
        DesktopUninstallCleanupService* cleanup = &l.get<DesktopUninstallCleanupService>();
        // Taken now: the unlinking signs out the session that started it.
        AuthCubit* session = &l.get<AuthCubit>();
        return std::make_shared<DeviceMaintenance>(DeviceMaintenanceSteps {
            .stopSync = [status, engine] { return stopSyncForMaintenance(status, engine); },
            .resumeSync = [status, engine, activeDrive] { resumeSyncAfterMaintenance(status, engine, activeDrive); },
            .purge = [purge](DiscardConfirmation& confirmation) { return purgeForSettings(purge, &confirmation); },
            .cleanup = [cleanup](DiscardConfirmation& confirmation) { return unlinkCleanup(cleanup, &confirmation); },
            .signOut = [session] { return signOutAfterUnlink(session); },
        });
    });
}

} // namespace korvane::locator

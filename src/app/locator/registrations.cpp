/*
 * Fills a ServiceLocator with builders for the application's services, then ties some of the built
 * objects together. The register functions mostly record lambdas; each runs when its type is asked
 * for and fetches its own dependencies from the locator at that point, so one request can build a
 * whole chain down to the HTTP client, the database or the preferences. Singletons are built once
 * and shared, while factories give a new object per request. Builders depend on types registered
 * by other functions here, so the full set must be in place before services are requested. The
 * wire functions do request services, and so come after the registrations.
 */
#include "app/locator/registrations.h"

#include "app/root/local_sync_account_binder.h"
#include "app/root/upload_queue_mirror_sink.h"
#include "auth_session/auth_cubit.h"
#include "services/auth/auth_repository.h"
#include "services/auth/jwt_active_context.h"
#include "services/capabilities/capabilities_service.h"
#include "services/cleanup/desktop_uninstall_cleanup_service.h"
#include "services/cleanup/local_data_purge_service.h"
#include "core/common/clock.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/korva_tray_service.h"
#include "desktop/tray_icon.h"
#include "core/device/device_id_provider.h"
#include "core/background/background_sync_scheduler.h"
#include "services/explorer/shared_items_store.h"
#include "services/explorer/shell_status_provider.h"
#include "services/explorer/shell_status_publisher.h"
#include "services/explorer/shell_status_service.h"
#include "services/explorer/sync_status_source.h"
#include "services/explorer/linux_file_manager_service.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"
#include "core/intents/shell_launch_intents.h"
#include "core/local_sync/local_sync_engine.h"
#include "core/local_sync/sync_folder_locations.h"
#include "core/locator/service_locator.h"
#include "services/network/auth_refresh_interceptor.h"
#include "services/network/http_client.h"
#include "services/network/request_options.h"
#include "features/sharing/presentation/avatar_pictures.h"
#include "services/network/jwt_interceptor.h"
#include "services/network/session_renewal_recovery.h"
#include "core/storage/secure_token_storage.h"
#include "services/update/update_checker.h"
#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/download_enqueuer.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/local_data_store.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "design_system/theme/theme_cubit.h"
#include "features/auth/data/app_token_client.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/device_name.h"
#include "features/auth/data/session_token_refresh.h"
#include "features/download/application/download_manager.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_context_service.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/data/drive_remote_datasource.h"
#include "features/drives/data/drive_repository_impl.h"
#include "features/drives/data/workspace_switch_remote_datasource.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/data/e2ee_file_pipeline.h"
#include "features/e2ee/data/e2ee_remote_datasource.h"
#include "features/e2ee/data/keypair_service.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/files_clipboard.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/follow_active_drive.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/selection_permission_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/files_on_demand/application/files_on_demand_service.h"
#include "features/files_on_demand/application/hydration_controller.h"
#include "features/files_on_demand/application/on_demand_hydration_service.h"
#include "features/files_on_demand/application/on_demand_mirror_resolvers.h"
#include "features/files_on_demand/application/virtual_files_facade.h"
#include "features/files_on_demand/data/noop_vfs_bridge.h"
#include "features/files_on_demand/platform/virtual_files_platform.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/organizations/data/organization_repository_impl.h"
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/admin/data/sharing_policies_admin_datasource.h"
#include "features/admin/data/watermark_admin_datasource.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "features/groups/data/group_remote_datasource.h"
#include "features/admin/data/admin_antivirus_datasource.h"
#include "features/admin/data/dlp_admin_datasource.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/application/org_quota_cubit.h"
#include "features/quotas/data/group_quota_datasource.h"
#include "features/quotas/data/org_quota_admin_datasource.h"
#include "features/groups/data/group_repository_impl.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/application/shown_quota_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "features/secure_cache/data/cache_key_store.h"
#include "features/secure_cache/data/encrypted_cache_store.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/security/data/device_integrity_service.h"
#include "features/security/data/security_remote_datasource.h"
#include "features/security/data/security_repository_impl.h"
#include "features/security/presentation/gui_app_lifecycle_source.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/shell/application/context_rail_controller.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/data/shell_share_resolver.h"
#include "features/upload/application/folder_upload_service.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/data/block_upload_strategy.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "features/upload/data/upload_repository_impl.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_adapter.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "platform_adapter/process_runner.h"

#include <QObject>
#include <utility>

namespace korvane::locator {

namespace {

// What another subsystem provides when it is there; nothing stands in for it.
template <typename T> T* lookupIfRegistered(ServiceLocator& locator)
{
    // The test comes first because a service may legitimately be absent. The result is a borrowed
    // pointer: the locator keeps ownership, callers must accept null, and a registered service
    // that was not built yet is built by this call.
    return locator.isRegistered<T>() ? &locator.get<T>() : nullptr;
}

// The personal drive as the service reports it now, for its quota figures.
QCoro::Task<std::optional<DriveQuotaFigures>> personalDriveFigures(DriveRepository* drives)
{
    // The coroutine keeps only the raw pointer across the suspension, so the repository must live
    // until the reply has come. An exception from the request leaves through the task to whoever
    // awaits it.
    const Drive drive = co_await drives->getMyDrive();
    // The flag is a literal true because getMyDrive answers the personal drive;
    // followActiveDriveQuota works the same flag out from the drive's type.
    co_return DriveQuotaFigures { true, drive.usedBytes, drive.quotaBytes };
}

// The shown quota follows the drive once it is loaded; while another loads the last
// figure stays, and without a drive (signed out) the organization's summary alone.
void followActiveDriveQuota(ShownQuotaCubit& shown, const ActiveDriveCubit& activeDrive)
{
    // Three outcomes: a loaded drive sets its figures, a missing or initial one clears them, and
    // every other state falls through both tests and changes nothing.
    if (const auto* loaded = activeDrive.as<ActiveDriveLoaded>()) {
        const Drive& drive = loaded->drive;
        // An organization's drive still passes its own bytes, but with the flag false. A personal
        // drive with 300 bytes used of 1000 gives { true, 300, 1000 }; an organization's drive
        // with the same numbers gives { false, 300, 1000 }.
        shown.setDrive(DriveQuotaFigures { drive.type == DriveType::personal, drive.usedBytes, drive.quotaBytes });
    } else if (activeDrive.is<ActiveDriveMissing>() || activeDrive.is<ActiveDriveInitial>()) {
        // Clearing matters at sign-out: without it the figures of the previous drive would stay in
        // the holder.
        shown.setDrive(std::nullopt);
    }
}

} // namespace

// Registers what the other groups build on: credentials, interceptors, the HTTP client and the
// small process-wide services. PlatformAdapter, Clock and Preferences are expected in the locator
// by the time the builders run. The tray is the exception to that lateness, since its condition is
// tested during this call.
void registerApplicationCore(ServiceLocator& locator, DioClientOptions http)
{
    // One credential store for the process: the adapter's.
    locator.registerLazySingleton<SecureTokenStorage>(
        [](ServiceLocator& l) { return std::make_shared<SecureTokenStorage>(l.get<PlatformAdapter>().secureStore()); });
    locator.registerLazySingleton<AuthRefreshInterceptor>(
        [](ServiceLocator&) { return std::make_shared<AuthRefreshInterceptor>(); });
    // The token storage is passed as a shared pointer to the singleton, the same one the HTTP
    // client receives below, so both work on one set of tokens.
    locator.registerLazySingleton<JwtInterceptor>([](ServiceLocator& l) {
        return std::make_shared<JwtInterceptor>(
            l.shared<SecureTokenStorage>(), l.get<Clock>(), std::chrono::seconds(30));
    });
    // A renewal that fails for want of the service keeps the session and is tried again
    // by itself; the first token after it lets held-back work go out.
    locator.registerLazySingleton<SessionRenewalRecovery>([](ServiceLocator& l) {
        // The two lambdas below outlive this builder, so they hold the locator's address and look
        // services up when called. The locator must outlive the recovery object.
        ServiceLocator* services = &l;
        // The repository is not fetched here because wireSessionHooks builds this object early.
        // Fetching it now would build AuthRepository, then AuthRemoteDatasource, then the HTTP
        // client, before the interceptors have their refresh function.
        auto repository = [services]() -> AuthRepository& { return services->get<AuthRepository>(); };
        // Evaluated afresh at each call, so a sign-out that happens between two attempts is seen
        // by the second one.
        auto signedIn = [services] { return services->get<AuthCubit>().is<Authenticated>(); };
        return std::make_shared<SessionRenewalRecovery>(sessionTokenRefresh(repository), signedIn);
    });
    // The client runs the very interceptors the wiring completes.
    locator.registerLazySingleton<HttpClient>([http](ServiceLocator& l) {
        // The captured options are const inside this lambda, so the interceptors are put into a
        // local copy.
        DioClientOptions options = http;
        // Shared, not newly made: wireSessionHooks sets the refresh function and the expiry
        // callback on these same two singletons. Fresh instances here would leave the client with
        // interceptors that nobody wired.
        options.jwt = l.shared<JwtInterceptor>();
        options.authRefresh = l.shared<AuthRefreshInterceptor>();
        return DioClient::create(l.shared<SecureTokenStorage>(), options);
    });
    locator.registerLazySingleton<ShellLaunchIntents>(
        [](ServiceLocator&) { return std::make_shared<ShellLaunchIntents>(); });
    locator.registerLazySingleton<CapabilitiesService>(
        [](ServiceLocator& l) { return std::make_shared<CapabilitiesService>(l.get<HttpClient>(), l.get<Clock>()); });
    locator.registerLazySingleton<DeviceIdProvider>(
        [](ServiceLocator& l) { return std::make_shared<DeviceIdProvider>(l.get<Preferences>()); });
    locator.registerLazySingleton<BackgroundSyncScheduler>(
        [](ServiceLocator&) { return std::make_shared<BackgroundSyncScheduler>(); });
    // Tested now, not when the tray service is asked for. Both types must already be registered
    // when this function is called, otherwise KorvaTrayService stays unregistered for good as far
    // as this code goes, and callers have to check for it.
    if (locator.isRegistered<TrayIcon>() && locator.isRegistered<DesktopWindowController>()) {
        locator.registerLazySingleton<KorvaTrayService>([](ServiceLocator& l) {
            return std::make_shared<KorvaTrayService>(l.get<TrayIcon>(), l.get<DesktopWindowController>());
        });
    }
}

// Registers the sign-in chain, the drives and the device lock. AuthCubit rests on AuthRepository,
// which rests on AuthRemoteDatasource and so on the HTTP client. Some builders reach into
// registerFileBrowser's group, for FilesRepository, PermissionCacheService and
// NavigationHistoryCubit, so that function must have run too before they are used.
void registerSession(ServiceLocator& locator)
{
    locator.registerLazySingleton<JwtActiveContext>(
        [](ServiceLocator& l) { return std::make_shared<JwtActiveContext>(l.get<SecureTokenStorage>()); });
    locator.registerLazySingleton<AuthRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<AuthRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<AppTokenClient>(
        [](ServiceLocator& l) { return std::make_shared<AppTokenClient>(l.get<HttpClient>()); });
    locator.registerLazySingleton<AuthRepository>([](ServiceLocator& l) {
        const Environment& environment = l.get<Environment>();
        // Capturing a reference by reference binds to the Environment object itself, not to the
        // local name, so the function stays valid after this builder returns, as long as the
        // locator keeps the environment. The device name is worked out when the function is
        // called.
        DeviceNameFunction deviceName = [&environment] { return defaultDeviceName(environment); };
        return std::make_shared<AuthRepositoryImpl>(l.get<AuthRemoteDatasource>(), l.get<SecureTokenStorage>(),
            l.get<AppTokenClient>(), std::move(deviceName), l.get<Clock>());
    });
    locator.registerLazySingleton<AuthCubit>(
        [](ServiceLocator& l) { return std::make_shared<AuthCubit>(l.get<AuthRepository>()); });

    locator.registerLazySingleton<DriveRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<DriveRemoteDatasource>(l.get<HttpClient>()); });
    // Registered under the interface, so the users of DriveRepository in this code never name the
    // implementation; replacing it means changing this builder alone.
    locator.registerLazySingleton<DriveRepository>([](ServiceLocator& l) {
        return std::make_shared<DriveRepositoryImpl>(l.get<DriveRemoteDatasource>(), l.get<Preferences>());
    });
    locator.registerLazySingleton<WorkspaceSwitchRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<WorkspaceSwitchRemoteDatasource>(l.get<HttpClient>()); });
    // Takes the switch request, the active context and the token storage together. The storage is
    // the same singleton the interceptors and JwtActiveContext use, so tokens stored through it
    // are the ones the other holders read.
    locator.registerLazySingleton<WorkspaceContextService>([](ServiceLocator& l) {
        return std::make_shared<WorkspaceContextService>(l.get<WorkspaceSwitchRemoteDatasource>(),
            l.get<JwtActiveContext>(), l.get<SecureTokenStorage>(), l.get<Clock>());
    });
    locator.registerLazySingleton<ActiveDriveCubit>([](ServiceLocator& l) {
        auto activeDrive
            = std::make_shared<ActiveDriveCubit>(l.get<DriveRepository>(), l.get<WorkspaceContextService>());
        // Connected before the holder is handed out, so its first user cannot change the drive
        // ahead of the permission cache and the navigation history being attached. Asking for the
        // active drive therefore builds those two as well.
        followActiveDrive(*activeDrive, l.get<PermissionCacheService>(), l.get<NavigationHistoryCubit>());
        return activeDrive;
    });
    // A factory: the caller owns the list holder and gets a new one each time, while all of them
    // load through the single DriveRepository.
    locator.registerFactory<DrivesListCubit>(
        [](ServiceLocator& l) { return std::make_unique<DrivesListCubit>(l.get<DriveRepository>()); });
    locator.registerFactory<WorkspacePreviewCubit>(
        [](ServiceLocator& l) { return std::make_unique<WorkspacePreviewCubit>(l.get<FilesRepository>()); });

    locator.registerLazySingleton<BiometricService>(
        [](ServiceLocator&) { return std::make_shared<BiometricService>(); });
    locator.registerLazySingleton<AppLifecycleSource>(
        [](ServiceLocator&) { return std::make_shared<GuiAppLifecycleSource>(); });
    // The lock reads the lifecycle source through a pointer owned by the locator. The source is
    // registered under its abstract type just above, so the lock does not depend on the GUI
    // implementation.
    locator.registerLazySingleton<AppLockCubit>([](ServiceLocator& l) {
        return std::make_shared<AppLockCubit>(
            l.get<Preferences>(), l.get<BiometricService>(), l.get<Clock>(), &l.get<AppLifecycleSource>());
    });
    locator.registerLazySingleton<DeviceIntegrityService>(
        [](ServiceLocator&) { return std::make_shared<DeviceIntegrityService>(); });
    locator.registerLazySingleton<DeviceIntegrityCubit>(
        [](ServiceLocator& l) { return std::make_shared<DeviceIntegrityCubit>(l.get<DeviceIntegrityService>()); });
}

// The bytes of an avatar's picture, through the one HTTP client (its pinning, its
// time-outs; the account token only to the service's own host), 2 MiB at most.
QCoro::Task<QByteArray> fetchAvatarPicture(HttpClient* client, QUrl url)
{
    // The client is a borrowed pointer and must outlive the download. The address is taken by
    // value, so the coroutine frame keeps its own copy while it is suspended.
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    // 2 * 1024 * 1024 is 2,097,152 bytes. The limit goes into the request itself, so it is the
    // client that applies it; nothing here measures the body afterwards.
    options.maxResponseBytes = 2 * 1024 * 1024;
    // Fully encoded, so characters such as spaces or accents travel as percent escapes: a space in
    // the path is sent as %20 and not as a raw space.
    QCoro::Task<HttpResponse> fetching = client->get(url.toString(QUrl::FullyEncoded), {}, std::move(options));
    const HttpResponse response = co_await std::move(fetching);
    co_return response.body;
}

// Registers avatar pictures, public share access and the account's security pages. The builders
// need the HTTP client from registerApplicationCore and nothing from the local database.
void registerAccountSecurity(ServiceLocator& locator)
{
    locator.registerLazySingleton<AvatarPictures>([](ServiceLocator& l) {
        // The client is resolved once, when AvatarPictures is built, and its address is reused for
        // each picture. It is a singleton, so the pointer holds as long as the locator keeps it.
        HttpClient* client = &l.get<HttpClient>();
        return std::make_shared<AvatarPictures>(
            [client](QUrl url) { return fetchAvatarPicture(client, std::move(url)); }, client->baseUrl());
    });
    locator.registerLazySingleton<PublicConsumerRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<PublicConsumerRemoteDatasource>(l.get<HttpClient>()); });
    // Built on the same PublicConsumerRemoteDatasource as the other users of public shares, so
    // asking for the cache builds that datasource first.
    locator.registerLazySingleton<PublicThumbnailCache>(
        [](ServiceLocator& l) { return std::make_shared<PublicThumbnailCache>(l.get<PublicConsumerRemoteDatasource>()); });
    locator.registerLazySingleton<SecurityRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<SecurityRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<SecurityRepository>(
        [](ServiceLocator& l) { return std::make_shared<SecurityRepositoryImpl>(l.get<SecurityRemoteDatasource>()); });
}

// Registers the one local database and the stores on top of it. A given path is used as it is; an
// empty one selects the constructor that takes PlatformPaths. The path is captured by value
// because the builder runs after this call has returned.
void registerLocalDatabase(ServiceLocator& locator, QString databasePath)
{
    // The gate is looked for when the database is first requested, not when it is registered. A
    // start that wants the worker held must register DeferredStartGate before anything asks for
    // AppDatabase or for a store.
    locator.registerLazySingleton<AppDatabase>([databasePath](ServiceLocator& l) {
        // Services built for the first screen issue statements at once; creating or
        // checking the file on the worker's thread would compete with the first frame
        // for the processor, so the statements wait until it is painted.
        const AppDatabase::WorkerStart start = l.isRegistered<DeferredStartGate>()
            ? AppDatabase::WorkerStart::Held
            : AppDatabase::WorkerStart::Now;
        auto database = databasePath.isEmpty() ? std::make_shared<AppDatabase>(l.get<PlatformPaths>(), start)
                                               : std::make_shared<AppDatabase>(databasePath, start);
        // Only a held database needs the gate; one started with Now has nothing left to trigger.
        if (start == AppDatabase::WorkerStart::Held) {
            // A plain pointer, so that the callback waiting in the gate does not own the database.
            // Capturing the shared pointer would keep the database alive for as long as the gate
            // kept the callback.
            AppDatabase* held = database.get();
            // This is the step that releases the held statements. Remove it and a database built
            // as Held has no one here to start its worker, so whatever waits on a statement would
            // go on waiting.
            l.get<DeferredStartGate>().whenOpen(held, [held] { held->startWorker(); });
        }
        return database;
    });
    // Needs FilesRepository, whose own builder takes the database but not this repository, so the
    // two do not build each other in a circle. Keep it that way when adding dependencies to
    // either.
    locator.registerLazySingleton<LocalDriveRepository>([](ServiceLocator& l) {
        return std::make_shared<LocalDriveRepositoryImpl>(
            l.get<AppDatabase>(), l.get<FilesRepository>(), l.get<Clock>());
    });
    // The mirror engine stores the paths of this machine's file system.
    locator.registerLazySingleton<LocalMirrorJournalStore>([](ServiceLocator& l) {
        return std::make_shared<LocalMirrorJournalStore>(l.get<AppDatabase>(), l.get<Clock>(), PathRules::native());
    });
    // This store and those after it, down to the end of the function, take the same AppDatabase.
    // Whichever is asked for first builds it, and with it fixes whether the worker starts at once
    // or waits for the gate.
    locator.registerLazySingleton<UploadTaskStore>(
        [](ServiceLocator& l) { return std::make_shared<UploadTaskStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<AccountStateStore>(
        [](ServiceLocator& l) { return std::make_shared<AccountStateStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<SyncJournalStore>(
        [](ServiceLocator& l) { return std::make_shared<SyncJournalStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<ConflictRecordStore>(
        [](ServiceLocator& l) { return std::make_shared<ConflictRecordStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<DriveTreeStore>(
        [](ServiceLocator& l) { return std::make_shared<DriveTreeStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<HydrationStateStore>(
        [](ServiceLocator& l) { return std::make_shared<HydrationStateStore>(l.get<AppDatabase>()); });
    locator.registerLazySingleton<LocalDataStore>(
        [](ServiceLocator& l) { return std::make_shared<LocalDataStore>(l.get<AppDatabase>()); });
}

// Registers the files-on-demand services on a bridge that does nothing. Two builders ask for
// OnDemandMirrorResolvers and DownloadEnqueuer, which the functions here do not register: both
// must be in the locator before the hydration services are requested.
void registerFilesOnDemand(ServiceLocator& locator)
{
    // Files on demand are not wired: nothing reaches the cloud-files plug-in.
    locator.registerLazySingleton<PlatformVfsBridge>([](ServiceLocator&) { return std::make_shared<NoopVfsBridge>(); });
    locator.registerLazySingleton<FilesOnDemandService>(
        [](ServiceLocator& l) { return std::make_shared<FilesOnDemandService>(l.get<PlatformVfsBridge>()); });
    // Registered for the files-on-demand layer to come; nothing asks for them yet.
    locator.registerLazySingleton<CacheKeyStore>([](ServiceLocator&) { return std::make_shared<CacheKeyStore>(); });
    // Takes its keys from the CacheKeyStore registered just above, so asking for the store also
    // builds the key store.
    locator.registerLazySingleton<EncryptedCacheStore>(
        [](ServiceLocator& l) { return std::make_shared<EncryptedCacheStore>(l.get<CacheKeyStore>()); });
    locator.registerLazySingleton<OnDemandHydrationService>([](ServiceLocator& l) {
        // Resolved once here and then shared by both callbacks: the first turns a local path into
        // an item id, the second fetches the content of an item by that id. The resolvers must
        // outlive the hydration service.
        OnDemandMirrorResolvers* resolvers = &l.get<OnDemandMirrorResolvers>();
        return std::make_shared<OnDemandHydrationService>(
            [resolvers](QString path) { return resolvers->resolveItemId(std::move(path)); },
            [resolvers](QString itemId) { return resolvers->materialize(std::move(itemId)); },
            VirtualFilesPlatform::instance());
    });
    locator.registerLazySingleton<HydrationController>([](ServiceLocator& l) {
        return std::make_shared<HydrationController>(l.get<AppDatabase>(), l.get<DownloadEnqueuer>());
    });
    // Shares the bridge with FilesOnDemandService. Registering a real bridge in place of
    // NoopVfsBridge would thus change both at the same time.
    locator.registerLazySingleton<VirtualFilesFacade>([](ServiceLocator& l) {
        return std::make_shared<VirtualFilesFacade>(l.get<HydrationController>(), l.get<PlatformVfsBridge>());
    });
}

void registerDesignSystem(ServiceLocator& locator)
{
    locator.registerLazySingleton<ThemeCubit>(
        [](ServiceLocator& l) { return std::make_shared<ThemeCubit>(l.get<Preferences>()); });
}

// Registers the file browser and what surrounds it: listings, navigation, permissions, quotas,
// administration pages and thumbnails. Holders that belong to one view or menu are factories;
// state meant to be common to the views, such as sorting, view mode, history and clipboard, is a
// singleton. Several builders use services from registerSession, registerLocalDatabase and
// registerExplorerIntegration.
void registerFileBrowser(ServiceLocator& locator)
{
    locator.registerLazySingleton<FilesRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<FilesRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>()); });
    // One instance for the process, because it links parts that do not know each other:
    // FilesRepository, the browser and selection holders, and the handlers of wireDeletionEvents.
    // A second instance would split them into groups that miss each other's deletions.
    locator.registerLazySingleton<DeletionBroadcaster>(
        [](ServiceLocator&) { return std::make_shared<DeletionBroadcaster>(); });
    locator.registerLazySingleton<FilesRepository>([](ServiceLocator& l) {
        ServiceLocator* services = &l;
        // The store is looked up for each listing and not when the repository is built, so
        // SharedItemsStore, registered by registerExplorerIntegration, is needed only once a
        // listing arrives. A listing that comes before it is registered has no store to go to.
        FilesRepositoryImpl::ListingObserver sharedItems
            = [services](const QList<DriveItem>& items) { services->get<SharedItemsStore>().applyListing(items); };
        // The database and the broadcaster go in as borrowed pointers, the observer by move.
        // Asking for FilesRepository therefore builds the database too, with the held or immediate
        // start that this implies.
        return std::make_shared<FilesRepositoryImpl>(l.get<FilesRemoteDatasource>(), l.get<Clock>(),
            &l.get<AppDatabase>(), &l.get<DeletionBroadcaster>(), std::move(sharedItems));
    });
    locator.registerLazySingleton<NavigationHistoryCubit>(
        [](ServiceLocator&) { return std::make_shared<NavigationHistoryCubit>(); });
    // The single permission cache. The permission holders registered below read through it, the
    // active drive is attached to it, and wireDeletionEvents drops the entries of deleted items
    // from it.
    locator.registerLazySingleton<PermissionCacheService>(
        [](ServiceLocator& l) { return std::make_shared<PermissionCacheService>(l.get<Clock>()); });
    locator.registerLazySingleton<FilesSortCubit>(
        [](ServiceLocator& l) { return std::make_shared<FilesSortCubit>(l.get<Preferences>()); });
    locator.registerLazySingleton<ViewModeCubit>(
        [](ServiceLocator& l) { return std::make_shared<ViewModeCubit>(l.get<Preferences>()); });
    locator.registerLazySingleton<FileTypeFilterController>(
        [](ServiceLocator&) { return std::make_shared<FileTypeFilterController>(); });
    // A new browser holder per request: the root view keeps the one it shows.
    locator.registerFactory<FilesBrowserBloc>([](ServiceLocator& l) {
        // The holder is new, but its history, repositories and broadcaster are the shared ones.
        // Two browsers made here thus have separate state and yet work on the same navigation
        // history.
        return std::make_unique<FilesBrowserBloc>(l.get<FilesRepository>(), l.get<LocalDriveRepository>(),
            l.get<NavigationHistoryCubit>(), l.get<DeletionBroadcaster>());
    });
    // Each selection belongs to its caller, and is given the broadcaster so that it can hear of
    // items deleted elsewhere.
    locator.registerFactory<SelectionCubit>(
        [](ServiceLocator& l) { return std::make_unique<SelectionCubit>(l.get<DeletionBroadcaster>()); });
    locator.registerLazySingleton<ContextRailController>(
        [](ServiceLocator& l) { return std::make_shared<ContextRailController>(l.get<Preferences>()); });
    locator.registerLazySingleton<FilesClipboard>([](ServiceLocator&) { return std::make_shared<FilesClipboard>(); });
    // The tenant's quota summary, for the whole application.
    locator.registerLazySingleton<QuotaRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<QuotaRemoteDatasource>(l.get<HttpClient>()); });
    // Also used by ShownQuotaCubit and by wireDeletionEvents, which reloads it after deletions. It
    // has to stay a singleton, or the reload would refresh a figure that no view shows.
    locator.registerLazySingleton<QuotaSummaryCubit>(
        [](ServiceLocator& l) { return std::make_shared<QuotaSummaryCubit>(l.get<QuotaRemoteDatasource>()); });
    locator.registerLazySingleton<QuotaBreakdownCubit>(
        [](ServiceLocator& l) { return std::make_shared<QuotaBreakdownCubit>(l.get<QuotaRemoteDatasource>()); });
    // The figure of the drive on screen: its own on the personal drive, the
    // organization's on an organization's drive.
    locator.registerLazySingleton<ShownQuotaCubit>([](ServiceLocator& l) {
        // Kept as a pointer because the lambda below calls personalDriveFigures later, each time
        // the holder wants fresh numbers for the personal drive.
        DriveRepository* drives = &l.get<DriveRepository>();
        auto shown = std::make_shared<ShownQuotaCubit>(
            l.get<QuotaSummaryCubit>(), [drives] { return personalDriveFigures(drives); });
        ActiveDriveCubit* activeDrive = &l.get<ActiveDriveCubit>();
        // The slot captures this raw pointer. Capturing the shared pointer would let the holder's
        // own connection keep it alive, and it would never be destroyed while the active drive
        // lives.
        ShownQuotaCubit* raw = shown.get();
        // The holder is also the connection's context object, so Qt drops the connection when the
        // holder is destroyed and the slot cannot run on a dead pointer.
        QObject::connect(activeDrive, &StateHolderBase::stateChanged, raw,
            [raw, activeDrive] { followActiveDriveQuota(*raw, *activeDrive); });
        // The signal reports only later changes. This first call takes over a drive that was
        // already loaded when the quota holder was first requested; without it the figure would
        // stay empty until the next change of drive.
        followActiveDriveQuota(*raw, *activeDrive);
        return shown;
    });
    // The active organization's members and invitations, and invitation links.
    locator.registerLazySingleton<OrganizationRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<OrganizationRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<OrganizationRepository>([](ServiceLocator& l) {
        return std::make_shared<OrganizationRepositoryImpl>(l.get<OrganizationRemoteDatasource>());
    });
    // The active organization's groups and their members.
    locator.registerLazySingleton<GroupRemoteDatasource>([](ServiceLocator& l) {
        // Takes the organization datasource besides the client, so group requests and the
        // organization pages go through the same OrganizationRemoteDatasource.
        return std::make_shared<GroupRemoteDatasource>(l.get<HttpClient>(), l.get<OrganizationRemoteDatasource>());
    });
    locator.registerLazySingleton<GroupRepository>(
        [](ServiceLocator& l) { return std::make_shared<GroupRepositoryImpl>(l.get<GroupRemoteDatasource>()); });
    // The tenant's antivirus and data-loss-prevention administration.
    locator.registerLazySingleton<AdminAntivirusDatasource>(
        [](ServiceLocator& l) { return std::make_shared<AdminAntivirusDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<DlpAdminDatasource>(
        [](ServiceLocator& l) { return std::make_shared<DlpAdminDatasource>(l.get<HttpClient>()); });
    // The administration console's settings pages: a new holder for every page.
    locator.registerLazySingleton<SharingPoliciesAdminDatasource>(
        [](ServiceLocator& l) { return std::make_shared<SharingPoliciesAdminDatasource>(l.get<HttpClient>()); });
    // The pattern of the settings pages: the datasource is a shared singleton, the holder is a
    // factory product owned by its page. Opening a page twice gives two independent states, and
    // edits left unsaved in one do not show in the other.
    locator.registerFactory<SharingPoliciesCubit>(
        [](ServiceLocator& l) { return std::make_unique<SharingPoliciesCubit>(l.get<SharingPoliciesAdminDatasource>()); });
    locator.registerLazySingleton<OrgQuotaAdminDatasource>(
        [](ServiceLocator& l) { return std::make_shared<OrgQuotaAdminDatasource>(l.get<HttpClient>()); });
    locator.registerFactory<OrgQuotaCubit>(
        [](ServiceLocator& l) { return std::make_unique<OrgQuotaCubit>(l.get<OrgQuotaAdminDatasource>()); });
    locator.registerLazySingleton<GroupQuotaDatasource>(
        [](ServiceLocator& l) { return std::make_shared<GroupQuotaDatasource>(l.get<HttpClient>()); });
    locator.registerFactory<GroupQuotasCubit>(
        [](ServiceLocator& l) { return std::make_unique<GroupQuotasCubit>(l.get<GroupQuotaDatasource>()); });
    locator.registerLazySingleton<WatermarkAdminDatasource>(
        [](ServiceLocator& l) { return std::make_shared<WatermarkAdminDatasource>(l.get<HttpClient>()); });
    locator.registerFactory<WatermarkCubit>(
        [](ServiceLocator& l) { return std::make_unique<WatermarkCubit>(l.get<WatermarkAdminDatasource>()); });
    locator.registerLazySingleton<WebhooksAdminDatasource>(
        [](ServiceLocator& l) { return std::make_shared<WebhooksAdminDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<PreviewRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<PreviewRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<ThumbnailLoader>([](ServiceLocator& l) {
        auto loader = std::make_shared<ThumbnailLoader>(l.get<PreviewRemoteDatasource>());
        // Set before the loader is returned, so no user of the singleton ever gets it without the
        // blank-page test. The detector is a plain function and brings no object whose lifetime
        // would need care.
        loader->setBlankDetector(&BlankDocumentPlaceholder::isNearUniformImageAsync);
        return loader;
    });
    // One permission holder per menu, on the one cache.
    locator.registerFactory<ItemPermissionCubit>([](ServiceLocator& l) {
        // The holder is separate for each menu, but answers kept in the shared cache serve the
        // next menu on the same item, and the selection holder below as well.
        return std::make_unique<ItemPermissionCubit>(
            l.get<HttpClient>(), l.get<PermissionCacheService>(), l.get<Clock>());
    });
    locator.registerFactory<SelectionPermissionCubit>([](ServiceLocator& l) {
        return std::make_unique<SelectionPermissionCubit>(
            l.get<HttpClient>(), l.get<PermissionCacheService>(), l.get<Clock>());
    });
}

// Registers the end-to-end encryption keys. Private state lives in the platform's secure store,
// the same one that SecureTokenStorage wraps, so whatever clears that store as a whole affects
// both the tokens and the keys.
void registerEndToEndKeys(ServiceLocator& locator)
{
    locator.registerLazySingleton<KeypairService>(
        [](ServiceLocator& l) { return std::make_shared<KeypairService>(l.get<PlatformAdapter>().secureStore()); });
    locator.registerLazySingleton<E2eeRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<E2eeRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>()); });
    // A new keys holder per request; the key pairs themselves are reached through the single
    // KeypairService, so separate holders still work on the same keys.
    locator.registerFactory<E2eeKeysCubit>([](ServiceLocator& l) {
        return std::make_unique<E2eeKeysCubit>(l.get<E2eeRemoteDatasource>(), l.get<KeypairService>());
    });
    // No caller asks for the pipeline yet, so its builder never runs.
    locator.registerLazySingleton<E2eeFilePipeline>([](ServiceLocator& l) {
        const EncryptionPipelineService primitives;
        return std::make_shared<E2eeFilePipeline>(primitives, l.get<KeypairService>(), l.get<E2eeRemoteDatasource>());
    });
}

// Registers uploads from the transport up to the queue: two datasources, the block strategy, the
// repository that combines them, then the queue holder. The queue also draws on UploadTaskStore
// from registerLocalDatabase and CapabilitiesService from registerApplicationCore, so those
// functions must have run before it is requested.
void registerUploads(ServiceLocator& locator)
{
    locator.registerLazySingleton<UploadRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<UploadRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<BlockUploadDatasource>(
        [](ServiceLocator& l) { return std::make_shared<BlockUploadDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<BlockUploadStrategy>([](ServiceLocator& l) {
        // The strategy does not receive the repository itself, just a function that lists the
        // names in a folder. The pointer inside it is borrowed from the locator and must outlive
        // the strategy.
        FilesRepository* files = &l.get<FilesRepository>();
        return std::make_shared<BlockUploadStrategy>(
            l.get<BlockUploadDatasource>(), [files](QString driveId, QString parentId) {
                // Both ids are taken by value and moved on, so childNamesOf owns them even if the
                // caller's strings are gone while the listing is under way.
                return BlockUploadStrategy::childNamesOf(*files, std::move(driveId), std::move(parentId));
            });
    });
    // Receives both ways of sending, the ordinary datasource and the block strategy, so the queue
    // above deals with a single UploadRepository and need not know which one carries a file.
    locator.registerLazySingleton<UploadRepository>([](ServiceLocator& l) {
        return std::make_shared<UploadRepositoryImpl>(l.get<UploadRemoteDatasource>(), l.get<BlockUploadStrategy>());
    });
    locator.registerLazySingleton<FileLimitsService>(
        [](ServiceLocator& l) { return std::make_shared<FileLimitsService>(l.get<HttpClient>(), l.get<Clock>()); });
    // The rows wait for a signed-in session: those a start finds belong to the account
    // signed in last, which may not be the one whose session comes.
    locator.registerLazySingleton<UploadQueueCubit>([](ServiceLocator& l) {
        return std::make_shared<UploadQueueCubit>(l.get<UploadRepository>(), l.get<UploadTaskStore>(),
            l.get<CapabilitiesService>(), l.get<FileLimitsService>(), l.get<Clock>(), nullptr,
            UploadQueueCubit::Start::AwaitingSignIn);
    });
    // The transfers panel's open flag, for the whole application.
    locator.registerLazySingleton<TransfersPanelController>(
        [](ServiceLocator&) { return std::make_shared<TransfersPanelController>(); });
    // One per folder the user picks.
    locator.registerFactory<FolderUploadService>([](ServiceLocator& l) {
        // The service is given two functions, one to create a folder and one to enqueue a file.
        // Each picked folder has its own service, but all of them feed the single
        // UploadQueueCubit, so files from several folders end up in the same queue.
        return std::make_unique<FolderUploadService>(FolderUploadService::createFolderWith(l.get<FilesRepository>()),
            FolderUploadService::enqueueWith(l.get<UploadQueueCubit>()));
    });
}

// Registers the links to the system's file manager. The two Windows services are registered on
// every platform, while LinuxFileManagerService exists in the locator only outside Windows: code
// shared between platforms must test for it before asking.
void registerExplorerIntegration(ServiceLocator& locator)
{
    locator.registerLazySingleton<WindowsContextMenuService>(
        [](ServiceLocator& l) { return std::make_shared<WindowsContextMenuService>(l.get<ProcessRunner>()); });
    locator.registerLazySingleton<WindowsShellNamespaceService>(
        [](ServiceLocator& l) { return std::make_shared<WindowsShellNamespaceService>(l.get<ProcessRunner>()); });
#ifndef Q_OS_WIN
    // Explorer's entries, for the file managers of this desktop.
    locator.registerLazySingleton<LinuxFileManagerService>([](ServiceLocator& l) {
        // The locations are derived from the environment once, when the service is built. Later
        // changes to the environment variables do not move them.
        return std::make_shared<LinuxFileManagerService>(LinuxFileManagerService::locationsFrom(l.get<Environment>()));
    });
#endif
    // Written by the listing observer of FilesRepository and read by ShellStatusProvider below.
    // This is how shared items seen while browsing reach the status shown in the file manager, so
    // both sides need the same instance.
    locator.registerLazySingleton<SharedItemsStore>(
        [](ServiceLocator& l) { return std::make_shared<SharedItemsStore>(l.get<Preferences>()); });
    // Follows the sync status holder's source when the sync services are registered;
    // without it the status file is written at start-up only.
    locator.registerLazySingleton<ShellStatusService>([](ServiceLocator& l) {
        // Ownership runs in one line: the publisher takes the provider, and the service takes the
        // publisher. After each move the local variable is empty and must not be used again.
        auto provider = std::make_unique<ShellStatusProvider>(l.get<DriveTreeStore>(), l.get<SharedItemsStore>());
        auto publisher
            = std::make_unique<ShellStatusPublisher>(std::move(provider), l.get<PlatformPaths>(), l.get<Environment>());
        // Looked up when the service is built, so a source registered after that is not picked up:
        // the sync services must be registered before ShellStatusService is first requested. Null
        // is an accepted value here.
        SyncStatusSource* source = l.isRegistered<SyncStatusSource>() ? &l.get<SyncStatusSource>() : nullptr;
        return std::make_shared<ShellStatusService>(std::move(publisher), source);
    });
}

// Registers the update check and the two services that remove local data. The manifest address and
// the version lookup are captured by value, since the builder runs after the arguments have gone.
void registerMaintenance(ServiceLocator& locator, QUrl releaseManifest, InstalledVersionLookup installedVersion)
{
    locator.registerLazySingleton<UpdateChecker>([releaseManifest, installedVersion](ServiceLocator& l) {
        return std::make_shared<UpdateChecker>(
            l.get<HttpClient>(), l.get<Preferences>(), releaseManifest, installedVersion, l.get<Clock>());
    });
    locator.registerLazySingleton<LocalDataPurgeService>([](ServiceLocator& l) {
        // The engine is null when no sync engine is registered. It is looked up once, when the
        // purge service is built, so an engine registered later would be unknown to it.
        return std::make_shared<LocalDataPurgeService>(l.get<LocalDataStore>(), l.get<Preferences>(),
            l.get<PlatformPaths>(), lookupIfRegistered<LocalSyncEngine>(l));
    });
    locator.registerLazySingleton<DesktopUninstallCleanupService>([](ServiceLocator& l) {
        ServiceLocator* services = &l;
        // Looked up when it runs: building the HTTP client fails with malformed pins, and
        // that must only fail the sign-out step.
        ServerSignOut signOut = [services](std::optional<QString> refreshToken) {
            // An absent token is passed on as it is; the datasource decides what a sign-out
            // without one means. The token is moved, so the lambda keeps no copy of it.
            return services->get<AuthRemoteDatasource>().logout(std::move(refreshToken));
        };
        // Designated initializers must follow the order in which the fields are declared, so a new
        // dependency goes at the matching place. The folders and the engine may be null, in line
        // with lookupIfRegistered; a missing registration for the other fields is not tolerated in
        // that way.
        return std::make_shared<DesktopUninstallCleanupService>(UninstallCleanupDependencies {
            .purge = l.get<LocalDataPurgeService>(),
            .folders = lookupIfRegistered<SyncFolderLocations>(l),
            .engine = lookupIfRegistered<LocalSyncEngine>(l),
            .signOut = std::move(signOut),
            .secureStore = l.get<PlatformAdapter>().secureStore(),
            .tokens = l.get<SecureTokenStorage>(),
            .processRunner = l.get<ProcessRunner>(),
            .environment = l.get<Environment>(),
            .paths = l.get<PlatformPaths>(),
        });
    });
}

// Completes the interceptors, which are built without a way to renew a token or to report an
// expired session. Call it after registerApplicationCore and before the first request. The client
// may be built earlier or later, as it shares these same interceptor objects.
void wireSessionHooks(ServiceLocator& locator)
{
    ServiceLocator* l = &locator;
    // AuthCubit is fetched only when a session expires. It depends on the HTTP client, so fetching
    // it here would build the client and the whole sign-in chain during the wiring.
    auto sessionExpired = [l] { l->get<AuthCubit>().sessionExpired(); };
    SessionRenewalRecovery& renewal = locator.get<SessionRenewalRecovery>();
    // Both interceptors receive their function from one recovery object, whether the renewal is
    // asked for before a request or after a refusal. Giving either its own would let a failed
    // renewal go unnoticed by the recovery.
    locator.get<AuthRefreshInterceptor>().setRefreshFunction(renewal.function());
    locator.get<JwtInterceptor>().setRefreshFunction(renewal.function());
    // The same callback for both, so an expired session ends in the same AuthCubit call whichever
    // interceptor finds it.
    locator.get<AuthRefreshInterceptor>().setSessionExpiredCallback(sessionExpired);
    locator.get<JwtInterceptor>().setSessionExpiredCallback(sessionExpired);
}

// Connects deletions to the permission cache and to the quota figure. Call it once: each call adds
// two more connections, so after a second one every event would be handled twice.
void wireDeletionEvents(ServiceLocator& locator)
{
    // The slots run long after this function has returned, so they hold the locator's address and
    // look up the services when an event arrives. The broadcaster itself is built here, by the
    // first connection.
    ServiceLocator* l = &locator;
    // Never disconnected: the broadcaster and the locator live as long as the process.
    QObject::connect(&locator.get<DeletionBroadcaster>(), &DeletionBroadcaster::events,
        [l](const DeletionEvent& event) { l->get<PermissionCacheService>().invalidateMany(event.itemIds); });
    // Deleted and restored items change the storage used: the quota figure of a signed-in
    // user is loaded again, debounced.
    QObject::connect(&locator.get<DeletionBroadcaster>(), &DeletionBroadcaster::events, [l] {
        // The registration test comes first so that a locator without the quota services is left
        // alone. The session test avoids a request that could not be authorized, for instance when
        // the last events arrive after a sign-out.
        if (l->isRegistered<QuotaSummaryCubit>() && l->get<AuthCubit>().is<Authenticated>())
            l->get<QuotaSummaryCubit>().reloadSoon();
    });
}

// Answers the id of the signed-in user, or nullopt in every other authentication state. It builds
// AuthCubit if nothing has asked for it yet, so it needs the session services registered.
std::optional<QString> currentUserId(ServiceLocator& locator)
{
    // get_if gives null when the state holds another alternative, where std::get would throw. The
    // pointer leads into the holder's current state and is valid only until that state changes, so
    // it must not be kept.
    const auto* authenticated = std::get_if<Authenticated>(&locator.get<AuthCubit>().state());
    if (!authenticated)
        return std::nullopt;
    // The id is copied into the result, which stays valid for the caller after a sign-out or a
    // change of account.
    return authenticated->user.sub;
}

} // namespace korvane::locator

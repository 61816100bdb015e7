/*
 * Fills the service locator at start-up. Platform parts the caller left out get their defaults
 * first, then the preferences are awaited, the ready-made objects are registered, and the feature
 * groups add their builders. The session and deletion wiring comes last. Callers can replace any
 * defaulted part by setting it in LocatorPlatform beforehand.
 */
#include "app/locator/setup_locator.h"

#include "app/config/app_config.h"
#include "app/locator/registrations.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/system_notifier.h"
#include "desktop/tray_icon.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/explorer_stand_in_runner.h"
#include "platform_adapter/ini_preferences.h"
#include "platform_adapter/network_reachability_monitor.h"
#include "platform_adapter/platform_adapter.h"
#include "platform_adapter/registry_stand_in_runner.h"
#include "platform_adapter/secure_store_keychain.h"
#include "platform_adapter/system_environment.h"
#include "platform_adapter/system_process_runner.h"
#include "platform_adapter/xdg_platform_paths.h"
#include "services/update/update_checker.h"

namespace korvane {

namespace {

// Step 1: the only step that waits; opening the INI file is synchronous here, but the
// step stays asynchronous so start-up does not depend on that.
QCoro::Task<std::shared_ptr<Preferences>> obtainPreferences(
    std::shared_ptr<Preferences> given, std::shared_ptr<PlatformPaths> paths)
{
    // Preferences supplied by the caller are used as they are, and no file is opened.
    if (given)
        co_return given;
    std::shared_ptr<Preferences> opened = IniPreferences::open(IniPreferences::defaultFilePath(*paths));
    co_return opened;
}

// Wraps an object that someone else owns: the empty deleter means the last shared_ptr destroys
// nothing. The owner must therefore keep the object alive longer than the locator and every copy
// of the pointer.
template <typename T>
std::shared_ptr<T> unowned(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

} // namespace

// The platform is taken by value, so it stays in the coroutine frame across the await and can be
// changed and moved from. The locator is only referenced and must live until the task completes.
QCoro::Task<> setupLocator(ServiceLocator& locator, LocatorPlatform platform)
{
    if (!platform.environment)
        platform.environment = std::make_shared<SystemEnvironment>();
    // Dereferences the environment, so the environment's default has to be in place first. The
    // paths in turn serve the process runner and the preferences below.
    if (!platform.paths)
        platform.paths = std::make_shared<XdgPlatformPaths>(*platform.environment);
    if (!platform.clock)
        platform.clock = &SystemClock::instance();
    if (platform.releaseManifest.isEmpty())
        platform.releaseManifest = UpdateChecker::manifestLocation(QUrl(AppConfig::releaseBaseUrl()));
    if (!platform.installedVersion)
        platform.installedVersion = [] { return InstalledVersion { AppConfig::applicationVersion(), AppConfig::buildNumber() }; };
    if (!platform.processRunner) {
        // No registry here: the current user's values live in a file of our own. No
        // Explorer either: the desktop's file manager stands in for it.
        platform.processRunner = std::make_shared<RegistryStandInRunner>(
            std::make_shared<ExplorerStandInRunner>(std::make_shared<SystemProcessRunner>()),
            platform.paths->configDir() + QStringLiteral("/current_user_registry.json"));
    }

    // The gate must exist before the reachability monitor, which dereferences it, and both that
    // monitor and later lookups share this one instance.
    if (!platform.afterFirstFrame)
        platform.afterFirstFrame = std::make_shared<DeferredStartGate>();
    locator.registerEager<DeferredStartGate>(platform.afterFirstFrame);

    // 1.
    std::shared_ptr<Preferences> preferences = co_await obtainPreferences(platform.preferences, platform.paths);
    locator.registerEager<Preferences>(preferences);

    // 2.
    std::shared_ptr<SecureStore> secureStore
        = platform.secureStore ? platform.secureStore : std::make_shared<KeychainSecureStore>();
    // One monitor goes into the platform adapter and is also registered under its own type, so
    // both routes lead to the same reachability state.
    auto reachability = std::make_shared<NetworkReachabilityMonitor>(*platform.afterFirstFrame);
    locator.registerEager<PlatformAdapter>(std::make_shared<MobilePlatformAdapter>(secureStore, reachability));
    locator.registerEager<NetworkReachabilityMonitor>(reachability);

    // The machine's own facilities, handed over rather than built.
    locator.registerEager<Environment>(platform.environment);
    locator.registerEager<PlatformPaths>(platform.paths);
    // The locator stores a non-const Clock, hence the cast, and the clock is a plain pointer that
    // it must not delete.
    locator.registerEager<Clock>(unowned(const_cast<Clock*>(platform.clock)));
    locator.registerEager<ProcessRunner>(platform.processRunner);
    // Registered only when present, as are the notifier and the tray icon: builders test
    // isRegistered and dereference the result, so a null entry would defeat that test.
    if (platform.window)
        locator.registerEager<DesktopWindowController>(unowned(platform.window));
    if (platform.notifier)
        locator.registerEager<SystemNotifier>(unowned(platform.notifier));
    if (platform.trayIcon)
        locator.registerEager<TrayIcon>(unowned(platform.trayIcon));

    // 3.
    locator::registerApplicationCore(locator, platform.http);
    locator::registerSession(locator);
    locator::registerAccountSecurity(locator);
    locator::registerLocalDatabase(locator, platform.databasePath);
    locator::registerFilesOnDemand(locator);
    locator::registerDesignSystem(locator);
    locator::registerFileBrowser(locator);
    locator::registerEndToEndKeys(locator);
    locator::registerDownloadsAndPinning(locator);
    locator::registerUploads(locator);
    locator::registerOpenerAndLinks(locator);
    locator::registerExplorerIntegration(locator);
    // The server sync builders look up RealLocalSyncEngine, some of them behind an isRegistered
    // test made when they run. It must be registered before any of them is first used, or the
    // outbox is built without its content base.
    locator::registerLocalMirror(locator);
    locator::registerServerSync(locator);
    locator::registerSettings(locator);
    locator::registerCollaboration(locator);
    locator::registerDocsEditor(locator);
    locator::registerSearchAndTrash(locator);
    // The version callback is moved because this is its last use; the platform no longer holds it
    // afterwards.
    locator::registerMaintenance(locator, platform.releaseManifest, std::move(platform.installedVersion));

    // 4.
    locator::wireSessionHooks(locator);
    // Like the session hooks, this runs after all the register calls, so the services they add can
    // be looked up.
    locator::wireDeletionEvents(locator);
}

} // namespace korvane

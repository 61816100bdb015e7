#pragma once

#include "services/network/dio_client.h"
#include "services/update/installed_version.h"

#include <QCoroTask>
#include <QUrl>

#include <memory>

namespace korvane {

class Clock;
class DeferredStartGate;
class DesktopWindowController;
class Environment;
class PlatformPaths;
class Preferences;
class ProcessRunner;
class SecureStore;
class ServiceLocator;
class SystemNotifier;
class TrayIcon;

// What the locator takes from the machine. Every member left empty gets the
// production default; tests put loopback and in-memory stand-ins in their place.
struct LocatorPlatform {
    std::shared_ptr<Environment> environment;   // the process environment
    std::shared_ptr<PlatformPaths> paths;       // XDG folders
    std::shared_ptr<Preferences> preferences;   // the INI file in the config folder
    std::shared_ptr<SecureStore> secureStore;   // the user's credential store
    const Clock* clock = nullptr;               // the system clock
    std::shared_ptr<ProcessRunner> processRunner; // programs, with reg.exe in the registry stand-in
    QString databasePath;                       // "korvane_files.sqlite" in application support
    DioClientOptions http;                      // the build's API base URL and pins
    QUrl releaseManifest;                       // the manifest on the build's release host
    InstalledVersionLookup installedVersion;    // the build's version and build number

    // The desktop pieces start-up prepared before the locator (window, notifications,
    // tray icon). Absent on the uninstall path and in tests that need no desktop.
    DesktopWindowController* window = nullptr;
    SystemNotifier* notifier = nullptr;
    TrayIcon* trayIcon = nullptr;

    // Opened by start-up once the window has painted its first frame; what the first
    // screen does not need waits for it. Absent: an open gate, nothing waits.
    std::shared_ptr<DeferredStartGate> afterFirstFrame;
};

// Registers every service of the application in the locator, then wires the session's
// token refresh and expiry into both authentication interceptors and the deletion
// events into the permission cache. Once per process, before any lookup. Fails, with
// nothing registered, when the preferences store cannot be opened.
QCoro::Task<> setupLocator(ServiceLocator& locator, LocatorPlatform platform);

} // namespace korvane

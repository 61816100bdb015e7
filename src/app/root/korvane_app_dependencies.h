#pragma once

#include "features/files/presentation/files_browser_page_dependencies.h"

#include <functional>

namespace korvane {

class ActiveDriveCubit;
class AppDatabase;
class AppLockCubit;
class AuthCubit;
class DesktopWindowController;
class DeviceIntegrityCubit;
class KorvaTrayService;
class PasswordResetRequester;
class ShellLaunchIntents;
class SyncAccountBinder;
class SystemNotifier;
class ThemeCubit;

// What the root view works with, resolved once where the application is composed, so
// that no handler of the root view looks a service up. Everything outlives the root
// view; the desktop pieces and the sync binder may be absent (null).
struct KorvaneAppDependencies {
    AuthCubit& session;
    ActiveDriveCubit& activeDrive;
    AppLockCubit& appLock;
    DeviceIntegrityCubit& deviceIntegrity;
    ThemeCubit& theme;
    ShellLaunchIntents& launchIntents;
    // The sign-in page's forgot-password request.
    PasswordResetRequester& passwordReset;
    KorvaTrayService* tray = nullptr;
    // Provided by the sync engine; without one the root view binds nothing.
    SyncAccountBinder* syncBinder = nullptr;
    DesktopWindowController* window = nullptr;
    SystemNotifier* notifier = nullptr;
    // The local cache: a file found damaged and recreated is told to the user once.
    AppDatabase* database = nullptr;
    // What the file browser page on "/" works with; resolved when the page is first
    // built (the browser holder is made once and kept for the root view's life).
    std::function<FilesBrowserPageDependencies()> filesBrowser;
};

} // namespace korvane

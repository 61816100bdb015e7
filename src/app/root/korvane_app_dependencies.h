#pragma once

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
class UploadQueueCubit;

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
    // Obtained at start, so that uploads a crash or a restart interrupted resume.
    UploadQueueCubit* uploadQueue = nullptr;
    KorvaTrayService* tray = nullptr;
    // Provided by the sync engine; without one the root view binds nothing.
    SyncAccountBinder* syncBinder = nullptr;
    DesktopWindowController* window = nullptr;
    SystemNotifier* notifier = nullptr;
    // The local cache: a file found damaged and recreated is told to the user once.
    AppDatabase* database = nullptr;
};

} // namespace korvane

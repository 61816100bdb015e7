#pragma once

#include "app/config/app_config.h"
#include "app/locator/setup_locator.h"
#include "app/startup/startup_watchdog.h"
#include "core/intents/shell_launch_intent.h"

#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

namespace korvane {

class DesktopWindowController;
class FirstFrameHandOver;
class SignInActions;
class ForwardedCommandHandler;
class HideToTrayListener;
class InstanceLock;
class KorvaTrayService;
class QtDesktopWindow;
class QtTrayIcon;
class ServiceLocator;
class ShellLaunchIntents;
class SystemNotifier;

// What the start-up steps hand to each other. Owned by main() for the whole process.
struct StartupContext {
    // The command line without the program path.
    QStringList args;
    // The build-time configuration step 14 checks and the services use; the compiled one
    // unless a test passes its own.
    AppConfigValues config = AppConfig::compiledValues();
    // What step 8 builds the services over; members left empty get the production
    // defaults (the API base URL from config above). Tests put in-memory and loopback
    // stand-ins here.
    LocatorPlatform services;
    // Step 5: the window starts hidden for a silent or pop-up launch intent.
    bool startHidden = false;
    // The longest the work deferred until the first screen is painted waits for that
    // paint (a window that is never exposed paints nothing).
    std::chrono::milliseconds longestWaitForFirstFrame { 3000 };
    // How long a start-up step may run before the work held until the first frame is let
    // go, and before the window says that start-up is stuck.
    StartupWatchdog::Waits stepWaits;
    // Follows the steps from step 4 until the view is in the window.
    std::unique_ptr<StartupWatchdog> watchdog;
    // What the window shows while a step is stuck; gone once the view is in.
    QPointer<QWidget> stuckView;
    // Step 4: the loopback port of the single-instance channel; 0 means the user's own.
    quint16 instancePort = 0;
    // Step 4: the single-instance server, when this process is the running instance.
    std::unique_ptr<QTcpServer> instanceServer;
    // Step 9, when this process holds the data folder but the port was bound by something
    // else for a moment: takes the port once it is free.
    std::unique_ptr<QTimer> instancePortRetry;
    // Step 4: held for the whole process, so that no second engine opens this data folder.
    // The uninstall cleanup takes it too, before it touches anything.
    std::unique_ptr<InstanceLock> instanceLock;
    // Step 3: how long the cleanup waits for a running instance it asked to quit.
    std::chrono::milliseconds runningInstanceQuitWait { 30'000 };
    // Why start-up refused to go on (StartupOutcome::Refused), in French for the user:
    // a short headline and what to do.
    struct Refusal {
        QString headline;
        QString detail;
    } refusal;
    // Step 5: the launch intent of this command line, if any.
    std::optional<ShellLaunchIntent> launchIntent;
    // The top-level window that shows the application view, and its desktop integration.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QtDesktopWindow> desktopWindow;
    std::unique_ptr<DesktopWindowController> windowController;
    std::unique_ptr<HideToTrayListener> hideToTray;
    std::unique_ptr<QtTrayIcon> trayIcon;
    std::unique_ptr<SystemNotifier> notifier;
    std::unique_ptr<ForwardedCommandHandler> forwardedCommands;
    // Step 8: every service, built on first use. Declared after the desktop pieces it
    // hands out, so it goes before them; the root view goes before it (see the
    // destructor).
    std::unique_ptr<ServiceLocator> locator;
    // Step 14: the root view inside the window, while it lives.
    QPointer<QWidget> rootView;
    // What the application program painted before start-up was loaded (its window and
    // the page in it), adopted by step 6 and step 14; null when it painted nothing.
    FirstFrameHandOver* firstFrame = nullptr;
    // The painted sign-in page's actions once step 14 adopted it; they outlive the page.
    std::unique_ptr<SignInActions> adoptedSignInActions;
    // Where the keyboard was in the painted page when step 14 took it, given back once
    // the root view is on screen.
    QPointer<QWidget> adoptedFocus;

    StartupContext();
    ~StartupContext();
    StartupContext(const StartupContext&) = delete;
    StartupContext& operator=(const StartupContext&) = delete;
};

// How start-up ended for main().
enum class StartupOutcome {
    Running, // the application view is up; the event loop runs the process
    ExitProcess, // a short-lived launch (cleanup, forwarded command line): exit with code 0
    Refused, // another engine holds the data folder, or it cannot be locked: say why, exit non-zero
    CleanupRefused, // the uninstall cleanup found an instance that did not quit: nothing touched, exit non-zero
};

// The exit code of a refused start.
inline constexpr int kRefusedStartExitCode = 3;
// The exit code of an uninstall cleanup that did not run because an instance kept running.
inline constexpr int kCleanupRefusedExitCode = 4;

} // namespace korvane

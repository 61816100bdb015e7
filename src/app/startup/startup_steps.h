#pragma once

#include "app/startup/startup_context.h"
#include "services/cleanup/uninstall_cleanup_result.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>

// The steps of start-up, in the order bootstrap() runs them. Each area wires its own
// step here when it lands; a step that has nothing to do yet returns at once.
namespace korvane::startup {

// 3. With "--uninstall-cleanup" anywhere in the arguments: make sure no instance runs on
// the data folder (one that does is asked to quit and waited for), set up the services,
// run the full uninstall cleanup (keeping the sync folders with "--keep-files") and
// answer true, so that the process exits with code 0 and nothing else runs. When an
// instance keeps running, nothing is touched: context->refusal says why and the process
// exits with kCleanupRefusedExitCode.
QCoro::Task<bool> runUninstallCleanupIfAsked(StartupContext* context);

// Step 3's check: true once this process holds the data folder's lock (an instance that
// held it was asked to quit over the single-instance channel and ended within
// context->runningInstanceQuitWait), or when the folder cannot be locked by anyone.
QCoro::Task<bool> endRunningInstanceBeforeCleanup(StartupContext* context);

// Tells the uninstaller why the cleanup did not run, on stderr, and exits the event loop
// with kCleanupRefusedExitCode.
void reportRefusedCleanup(const StartupContext::Refusal& refusal);

// The cleanup of step 3 on services already set up: the full uninstall, keeping the sync
// folders when the arguments hold "--keep-files", dropping unsynced local work.
QCoro::Task<UninstallCleanupResult> runUninstallCleanup(ServiceLocator& locator, QStringList args);

// 4. Bind the single-instance server; when another instance holds it, forward the
// arguments and answer true when it accepted them (the process then exits with code 0).
// A failed forward answers false and this process goes on without a server.
QCoro::Task<bool> claimSingleInstance(StartupContext* context);

// 4, when nothing was forwarded: lock the data folder for this process. False, with
// context->refusal set, when another process holds it (an instance that could not be
// reached over the port, which a process of another user may hold) or when it cannot be
// locked: a second engine on the same folder and database would send every change twice.
bool lockDataFolder(StartupContext* context);

// The folder the lock of lockDataFolder() lives in: the application's data folder.
QString dataFolder(const StartupContext& context);

// Tells the user why start-up was refused: on stderr, and in a message box where a
// window can be shown. Exits the event loop with kRefusedStartExitCode once told.
void reportRefusedStart(const StartupContext::Refusal& refusal);

// From step 4 on: a watchdog follows the steps (context->watchdog). A step that runs too
// long lets go of the work held until the first frame and is logged; one that keeps
// running puts a view in a shown window that says start-up is stuck and offers to quit.
StartupWatchdog& watchSteps(StartupContext* context);

// Once the view is in the window (or start-up ended otherwise): the watchdog stops and
// the view of a stuck start, if any, goes.
void stopWatchingSteps(StartupContext* context);

// 5. Parse the launch intent and decide context->startHidden.
void resolveLaunchIntent(StartupContext* context);

// 6. Prepare the main window (hidden or shown) and make its close box hide it to the tray.
QCoro::Task<> initializeWindow(StartupContext* context);

// 7. Set up desktop notifications.
QCoro::Task<> initializeNotifications(StartupContext* context);

// 8. Register the platform plug-ins (files on demand) and build every service.
QCoro::Task<> setupServices(StartupContext* context);

// 9. In one synchronous step: accept forwarded command lines on the server of step 4
// (when there is one) and store the launch intent of step 5 as the pending intent.
void listenForForwardedCommandLines(StartupContext* context);

// 10. Initialise the background-sync scheduler and register the periodic task. Failures
// are swallowed by bootstrap().
QCoro::Task<> registerBackgroundSync(StartupContext* context);

// 11. Show the tray icon and its menu.
QCoro::Task<> initializeTray(StartupContext* context);

// 12. Make sure the local sync folder exists and start the local sync engine.
QCoro::Task<> startLocalSync(StartupContext* context);

// 13. Starts the Explorer status service once the work held until the first frame is let
// go. Nothing of start-up awaits it: its first publication reads the sync states of the
// mapped files from the database, whose worker starts only after that frame, so a start
// that awaited it on a profile with mappings would never show the window. Failures are
// logged and swallowed.
void startShellStatusAfterFirstFrame(StartupContext* context);

// 14, with a usable configuration: the root view of the application.
std::unique_ptr<QWidget> createRootView(StartupContext* context);

// 14: shows the view in the application window (the misconfigured-build screen or the
// root view).
void showApplicationView(StartupContext* context, std::unique_ptr<QWidget> view);

// After 14: opens the locator's DeferredStartGate once the window has painted its first
// screen past the splash (the sign-in page or the files), at once when the window starts
// hidden and at the latest after a few seconds, so that what that screen does not need
// is loaded after it is on screen.
void openDeferredStartAfterFirstFrame(StartupContext* context);

} // namespace korvane::startup

#include "app/startup/bootstrap.h"

#include "app/app_log.h"
#include "app/config/app_config.h"
#include "app/errors/global_error_hooks.h"
#include "app/startup/startup_steps.h"
#include "app/startup/startup_watchdog.h"
#include "app/view/misconfigured_app.h"
#include "core/common/common_log.h"

namespace korvane {

QCoro::Task<StartupOutcome> bootstrap(StartupContext* context)
{
    // 1. The widget engine is ready: main() made the QApplication.

    // 2.
    installGlobalErrorHooks();

    // 3.
    // Never beside a running instance: its mirror would take the emptied folder for the
    // user's deletions and send them to the service.
    const bool cleanedUp = co_await startup::runUninstallCleanupIfAsked(context);
    if (cleanedUp)
        co_return context->refusal.headline.isEmpty() ? StartupOutcome::ExitProcess : StartupOutcome::CleanupRefused;

    // 4. From here on, a step that does not end is told rather than left to spin.
    StartupWatchdog& watch = startup::watchSteps(context);
    watch.enter(QStringLiteral("instance unique"));
    const bool forwarded = co_await startup::claimSingleInstance(context);
    if (forwarded)
        co_return StartupOutcome::ExitProcess;
    if (!startup::lockDataFolder(context))
        co_return StartupOutcome::Refused;

    // 5.
    startup::resolveLaunchIntent(context);

    // 6. to 8.
    watch.enter(QStringLiteral("fenêtre"));
    co_await startup::initializeWindow(context);
    watch.enter(QStringLiteral("notifications"));
    co_await startup::initializeNotifications(context);
    watch.enter(QStringLiteral("services"));
    co_await startup::setupServices(context);

    // 9.
    startup::listenForForwardedCommandLines(context);

    // 10. Platforms without a scheduler refuse it; start-up goes on without.
    watch.enter(QStringLiteral("synchronisation en arrière-plan"));
    try {
        co_await startup::registerBackgroundSync(context);
    } catch (const std::exception& error) {
        qCDebug(lcBackgroundSync) << "background sync not registered:" << error.what();
    }

    // 11. and 12.
    watch.enter(QStringLiteral("icône de notification"));
    co_await startup::initializeTray(context);
    watch.enter(QStringLiteral("dossier de synchronisation"));
    co_await startup::startLocalSync(context);

    // 13. Best effort: the file manager's status overlay is optional, and never holds the
    // window back.
    startup::startShellStatusAfterFirstFrame(context);

    // 14. A build with a rejected configuration never builds the root view, so no
    // service is contacted with it.
    const QStringList problems = AppConfig(context->config).deploymentProblems();
    startup::stopWatchingSteps(context);
    if (!problems.isEmpty())
        startup::showApplicationView(context, std::make_unique<MisconfiguredApp>(problems, context->config));
    else
        startup::showApplicationView(context, startup::createRootView(context));
    startup::openDeferredStartAfterFirstFrame(context);
    co_return StartupOutcome::Running;
}

} // namespace korvane

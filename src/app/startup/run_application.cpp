#include "app/startup/run_application.h"

#include "app/launch/first_frame.h"
#include "app/startup/bootstrap.h"
#include "app/startup/startup_steps.h"
#include "core/common/fire_and_forget.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/termination_signals.h"
#include "platform_adapter/deferred_start_gate.h"

#include <QApplication>
#include <memory>

namespace korvane {

namespace {

QCoro::Task<> runStartup(StartupContext* context)
{
    const StartupOutcome outcome = co_await bootstrap(context);
    startup::stopWatchingSteps(context);
    if (outcome == StartupOutcome::Running)
        co_return;
    // A refused or short-lived start leaves no window of the first frame on screen.
    if (!context->window && context->firstFrame)
        context->window = context->firstFrame->takeWindow();
    if (context->window)
        context->window->hide();
    if (outcome == StartupOutcome::ExitProcess) {
        // Queued, so it also takes effect when start-up finished before the loop ran.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    } else if (outcome == StartupOutcome::CleanupRefused) {
        // The uninstaller reads the code; nobody may be there to close a window.
        startup::reportRefusedCleanup(context->refusal);
    } else if (outcome == StartupOutcome::Refused) {
        startup::reportRefusedStart(context->refusal);
    }
}

} // namespace

int runApplication(FirstFrameHandOver* painted, const std::function<void(StartupContext&)>& prepare)
{
    StartupContext context;
    context.args = QCoreApplication::arguments().mid(1);
    context.firstFrame = painted;
    // What the first screen does without waits until it is on screen.
    context.services.afterFirstFrame = std::make_shared<DeferredStartGate>(DeferredStartGate::Initially::Closed);
    if (prepare)
        prepare(context);
    // Ended by the session (logout, shutdown), the application quits as from its tray, so
    // the context below goes down in order and what it holds reaches the disk.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, qApp, [&context] {
        if (context.windowController)
            context.windowController->quit();
        else
            QCoreApplication::exit(0);
    });
    fireAndForget(runStartup(&context), QStringLiteral("demarrage"));
    return QApplication::exec();
}

} // namespace korvane

#include "app/startup/bootstrap.h"
#include "app/startup/first_paint_reporter.h"
#include "app/startup/startup_steps.h"
#include "core/common/fire_and_forget.h"
#include "l10n/qt_translations.h"
#include "platform_adapter/deferred_start_gate.h"

#include <QApplication>
#include <memory>

namespace {

QCoro::Task<> runStartup(korvane::StartupContext* context)
{
    const korvane::StartupOutcome outcome = co_await korvane::bootstrap(context);
    if (outcome == korvane::StartupOutcome::ExitProcess) {
        // Queued, so it also takes effect when start-up finished before the loop ran.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    } else if (outcome == korvane::StartupOutcome::CleanupRefused) {
        // The uninstaller reads the code; nobody may be there to close a window.
        korvane::startup::reportRefusedCleanup(context->refusal);
    } else if (outcome == korvane::StartupOutcome::Refused) {
        korvane::startup::reportRefusedStart(context->refusal);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs (the file pickers) speak the application's language.
    korvane::QtTranslations::install(app, QStringLiteral("fr"));

    // The document editor's web-view window is a program of its own (korvane_docs_editor,
    // beside this one), so no launch of this program is one of its windows.

    std::unique_ptr<korvane::FirstPaintReporter> firstPaint;
    if (korvane::FirstPaintReporter::isRequested())
        firstPaint = std::make_unique<korvane::FirstPaintReporter>();

    korvane::StartupContext context;
    context.args = app.arguments().mid(1);
    // What the first screen does without waits until it is on screen.
    context.services.afterFirstFrame
        = std::make_shared<korvane::DeferredStartGate>(korvane::DeferredStartGate::Initially::Closed);
    korvane::fireAndForget(runStartup(&context), QStringLiteral("demarrage"));
    return app.exec();
}

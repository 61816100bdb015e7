#include "app/startup/startup_context.h"
#include "app/startup/startup_steps.h"
#include "core/locator/service_locator.h"
#include "design_system/feedback/error_state_view.h"
#include "platform_adapter/deferred_start_gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace korvane::test {

namespace {

// A shown window with the splash in it, and the work held until the first frame.
struct StartingWindow {
    StartupContext context;
    std::shared_ptr<DeferredStartGate> gate = std::make_shared<DeferredStartGate>(DeferredStartGate::Initially::Closed);
    QLabel* splash = nullptr;

    explicit StartingWindow(StartupWatchdog::Waits waits)
    {
        context.stepWaits = waits;
        context.locator = std::make_unique<ServiceLocator>();
        context.locator->registerEager<DeferredStartGate>(gate);
        context.window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(context.window.get());
        splash = new QLabel(QStringLiteral("splash"), context.window.get());
        layout->addWidget(splash);
        context.window->resize(640, 480);
        context.window->show();
    }
    ErrorStateView* stuckView() const
    {
        return context.window->findChild<ErrorStateView*>(QStringLiteral("startupStuckView"));
    }
};

} // namespace

class StartupWatchdogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A step that waits longer than it should lets go of the work held until the first
    // frame (a step awaiting that work would otherwise wait for ever); one that still
    // does not end puts a view in the window, naming it and offering to quit, in place of
    // the splash, until the application's view comes.
    void aStepThatDoesNotEndIsReleasedThenTold()
    {
        StartingWindow starting({ std::chrono::milliseconds(20), std::chrono::milliseconds(200) });
        startup::watchSteps(&starting.context).enter(QStringLiteral("dossier de synchronisation"));
        QVERIFY(waitUntil([&] { return starting.gate->isOpen(); }));
        QVERIFY(!starting.stuckView());
        QVERIFY(waitUntil([&] { return starting.stuckView() && starting.stuckView()->isVisible(); }));
        QVERIFY(!starting.splash->isVisible());
        const QList<QLabel*> texts = starting.stuckView()->findChildren<QLabel*>();
        const bool named = std::any_of(texts.begin(), texts.end(),
            [](const QLabel* label) { return label->text().contains(QStringLiteral("« dossier de synchronisation »")); });
        QVERIFY(named);
        QVERIFY(starting.stuckView()->isRetryOffered());

        startup::stopWatchingSteps(&starting.context);
        QVERIFY(waitUntil([&] { return !starting.stuckView(); }));
    }

    // Start-up that ends in time changes nothing: the held work waits for the first
    // frame, as it should, and no view is put in.
    void aStartThatEndsInTimeIsLeftAlone()
    {
        StartingWindow starting({ std::chrono::milliseconds(100), std::chrono::milliseconds(150) });
        startup::watchSteps(&starting.context).enter(QStringLiteral("services"));
        startup::stopWatchingSteps(&starting.context);
        QVERIFY(!waitUntil([&] { return starting.gate->isOpen() || starting.stuckView(); }, 400));
        QVERIFY(starting.splash->isVisible());
    }
};

KORVANE_TEST(StartupWatchdogTest)

} // namespace korvane::test

#include "startup_watchdog_test.moc"

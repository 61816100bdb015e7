/*
 * Exercises the app lock from stored preferences up to the unlock screen, with an in-memory store,
 * a fake verifier and a clock the tests move by hand. The state cases store a choice, run
 * bootstrap to turn it into state, and from there unlock, switch the lock or report lifecycle
 * changes. The screen cases share the same fixture and hold a verification at a gate to look at
 * the moments before its answer.
 */
#include "core/common/clock.h"
#include "fake_security_services.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/presentation/gui_app_lifecycle_source.h"
#include "features/security/presentation/lock_screen.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using korvane::test::FakeBiometricService;
using korvane::test::Gate;

namespace {

// Members are built in declaration order, so the store, verifier and clock exist before the cubit
// that uses them and outlive it.
struct LockFixture {
    InMemoryPreferences preferences;
    FakeBiometricService biometrics;
    ManualClock clock;
    AppLockCubit cubit { preferences, biometrics, clock };

    // Writes the preferences first because bootstrap turns them into state; with a verifier
    // available the cubit ends up enabled and locked. A test that changes availability must do so
    // before this call.
    void bootstrapEnabled(qint64 timeoutSeconds = 300)
    {
        preferences.setBool(AppLockCubit::enabledKey, true);
        preferences.setInt(AppLockCubit::timeoutKey, timeoutSeconds);
        test::runTask(cubit.bootstrap());
    }
    // QVERIFY returns from this helper only, so after a failed unlock the calling test still runs
    // on.
    void unlock() { QVERIFY(test::runTask(cubit.tryUnlock())); }
};

} // namespace

class AppLockCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absentPreferencesLeaveTheLockOff()
    {
        LockFixture f;
        test::runTask(f.cubit.bootstrap());
        // With nothing stored the timeout falls back to 300 seconds. The extra parentheses keep
        // the commas in the braces from splitting the macro's arguments.
        QCOMPARE(f.cubit.state(), (AppLockState { false, false, std::chrono::seconds(300) }));
        QVERIFY(f.cubit.isObservingLifecycle());
    }

    void enabledLockStartsLocked()
    {
        LockFixture f;
        f.bootstrapEnabled(120);
        QCOMPARE(f.cubit.state(), (AppLockState { true, true, std::chrono::seconds(120) }));
    }

    // The stored choice cannot lock the user out when nothing can verify them.
    void enabledWithoutVerificationStaysOff()
    {
        LockFixture f;
        f.biometrics.available = false;
        // Has to be set up before bootstrap logs the warning; Qt Test also fails the case if the
        // message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no user verification is available")));
        f.bootstrapEnabled();
        QVERIFY(!f.cubit.state().enabled);
        QVERIFY(!f.cubit.state().locked);
        QCOMPARE(f.preferences.getBool(AppLockCubit::enabledKey), std::optional<bool>(true)); // untouched
    }

    void backgroundStays_data()
    {
        QTest::addColumn<QList<int>>("events"); // pairs: seconds since start, lifecycle state
        QTest::addColumn<bool>("locked");
        const int inactive = int(AppLifecycleState::inactive), paused = int(AppLifecycleState::paused),
                  hidden = int(AppLifecycleState::hidden), resumed = int(AppLifecycleState::resumed),
                  detached = int(AppLifecycleState::detached);
        // The limit is inclusive: with a timeout of 300, 299 seconds leave it open and 300 lock
        // it.
        QTest::newRow("299 s away") << QList<int> { 0, paused, 299, resumed } << false;
        QTest::newRow("300 s away") << QList<int> { 0, paused, 300, resumed } << true;
        // Counted from inactive at 0 the stay lasts 310 seconds and locks; counted from paused at
        // 100 it would be 210 and would not.
        QTest::newRow("first stamp counts") << QList<int> { 0, inactive, 100, paused, 310, resumed } << true;
        QTest::newRow("hidden counts") << QList<int> { 0, hidden, 400, resumed } << true;
        // Stays of 200 and 190 seconds are each under 300; added up to 390 they would lock.
        QTest::newRow("each stay on its own")
            << QList<int> { 0, paused, 200, resumed, 210, paused, 400, resumed } << false;
        QTest::newRow("resumed without a stay") << QList<int> { 0, resumed, 1000, resumed } << false;
        QTest::newRow("detached changes nothing") << QList<int> { 0, detached, 1000, resumed } << false;
    }
    void backgroundStays()
    {
        QFETCH(QList<int>, events);
        QFETCH(bool, locked);
        LockFixture f;
        f.bootstrapEnabled(300);
        f.unlock();
        const QDateTime start = f.clock.nowUtc();
        for (qsizetype i = 0; i + 1 < events.size(); i += 2) {
            // Event times are offsets from the start, not from the previous event, and the clock
            // moves before the cubit is told.
            f.clock.set(start.addSecs(events.at(i)));
            f.cubit.didChangeAppLifecycleState(static_cast<AppLifecycleState>(events.at(i + 1)));
        }
        QCOMPARE(f.cubit.state().locked, locked);
    }

    // Pausing while the lock is off and returning 1000 seconds later must leave no start time
    // behind; otherwise the first resumed after enabling would count that old stay against the 300
    // second timeout and lock.
    void returnWhileDisabledClearsTheStamp()
    {
        LockFixture f;
        test::runTask(f.cubit.bootstrap());
        f.cubit.didChangeAppLifecycleState(AppLifecycleState::paused);
        f.clock.advanceSecs(1000);
        f.cubit.didChangeAppLifecycleState(AppLifecycleState::resumed);
        QVERIFY(!f.cubit.state().locked);

        f.cubit.setEnabled(true);
        QVERIFY(f.cubit.state().enabled && !f.cubit.state().locked);
        f.cubit.didChangeAppLifecycleState(AppLifecycleState::resumed);
        QVERIFY(!f.cubit.state().locked); // needs a new stay in the background
        f.cubit.didChangeAppLifecycleState(AppLifecycleState::paused);
        f.clock.advanceSecs(300);
        f.cubit.didChangeAppLifecycleState(AppLifecycleState::resumed);
        QVERIFY(f.cubit.state().locked);
    }

    void setEnabledStoresAndDisablingUnlocks()
    {
        LockFixture f;
        f.bootstrapEnabled();
        QVERIFY(f.cubit.state().showsLockScreen());
        f.cubit.setEnabled(false);
        QCOMPARE(f.cubit.state(), (AppLockState { false, false, std::chrono::seconds(300) }));
        QCOMPARE(f.preferences.getBool(AppLockCubit::enabledKey), std::optional<bool>(false));

        // A choice that cannot be stored leaves the state as it was.
        f.preferences.setFailWrites(true);
        // The exception must reach the caller with enabled still false, so the state does not run
        // ahead of what was stored.
        QVERIFY_THROWS_EXCEPTION(PreferencesError, f.cubit.setEnabled(true));
        QVERIFY(!f.cubit.state().enabled);
    }

    void failedVerificationStaysLocked()
    {
        LockFixture f;
        f.bootstrapEnabled();
        f.biometrics.verifies = false;
        QVERIFY(!test::runTask(f.cubit.tryUnlock()));
        QVERIFY(f.cubit.state().locked);
    }

    void closedCubitIgnoresLateAnswers()
    {
        LockFixture f;
        f.bootstrapEnabled();
        Gate gate;
        f.biometrics.gate = &gate;
        // The task runs up to the gate inside this call, so close() lands while the verification
        // is still waiting.
        QCoro::Task<bool> pending = f.cubit.tryUnlock();
        f.cubit.close();
        QVERIFY(!f.cubit.isObservingLifecycle());
        gate.openLater();
        // The caller still gets the true answer, but a closed cubit no longer applies it to its
        // state.
        QVERIFY(test::runTask(std::move(pending)));
        QVERIFY(f.cubit.state().locked);
    }

    // The running program's holder follows the GUI application's state.
    void followsTheGuiApplication()
    {
        InMemoryPreferences preferences;
        FakeBiometricService biometrics;
        ManualClock clock;
        // LockFixture passes no lifecycle source, hence the separate locals; this one is declared
        // before the cubit so that it outlives it.
        GuiAppLifecycleSource lifecycle;
        AppLockCubit cubit(preferences, biometrics, clock, &lifecycle);
        preferences.setBool(AppLockCubit::enabledKey, true);
        test::runTask(cubit.bootstrap());
        QVERIFY(test::runTask(cubit.tryUnlock()));

        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        clock.advanceSecs(300);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(cubit.state().locked);
    }

    // The base class used directly answers no to both questions, the case in which an enabled lock
    // stays off.
    void platformServiceVerifiesNobody()
    {
        BiometricService platform;
        QVERIFY(!test::runTask(platform.isAvailable()));
        QVERIFY(!test::runTask(platform.authenticate()));
    }
};

class LockScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void triesOnceByItselfAndShowsTheFailure()
    {
        LockFixture f;
        f.bootstrapEnabled();
        // The fake reads this when a verification starts, so it must be set before the screen is
        // shown and starts one.
        f.biometrics.verifies = false;
        Gate gate;
        f.biometrics.gate = &gate;
        LockScreen screen(f.cubit);
        screen.show();
        auto* button = screen.findChild<QPushButton*>("unlockButton");

        QVERIFY(test::waitUntil([&] { return screen.isBusy(); }));
        QCOMPARE(button->text(), QStringLiteral("Vérification…"));
        QVERIFY(!button->isEnabled());
        screen.tryUnlock(); // ignored while busy
        QCOMPARE(f.biometrics.authenticateCalls, 1);

        gate.open();
        QVERIFY(test::waitUntil([&] { return !screen.isBusy(); }));
        QCOMPARE(screen.errorText(), QStringLiteral("Échec de l'authentification"));
        QCOMPARE(button->text(), QStringLiteral("Déverrouiller"));

        // The button tries again; a success unlocks and clears the error.
        f.biometrics.verifies = true;
        // The gate's signal has already fired and a new wait would need another one, so the second
        // attempt runs without a gate.
        f.biometrics.gate = nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !f.cubit.state().locked; }));
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(f.biometrics.authenticateCalls, 2);
    }

    void viewGoneBeforeTheAnswer()
    {
        LockFixture f;
        f.bootstrapEnabled();
        Gate gate;
        f.biometrics.gate = &gate;
        auto screen = std::make_unique<LockScreen>(f.cubit);
        screen->tryUnlock();
        // Destroys the view while its verification waits at the gate; the cubit belongs to the
        // fixture, so the late answer can still unlock it.
        screen.reset();
        gate.open();
        QVERIFY(test::waitUntil([&] { return !f.cubit.state().locked; }));
    }
};

KORVANE_TEST(AppLockCubitTest)
KORVANE_TEST(LockScreenTest)

#include "app_lock_test.moc"

/*
 * These tests drive the tray service through a fake tray icon and a fake window, with the real
 * window controller in between. Clicks enter through the fake's events, pass through the service
 * to the controller and show up as changes to the fake window. In the other direction, state and
 * pause changes made on the service show up as recorded calls, icons, labels and tooltips on the
 * fake tray. The service has to be initialized first, and it stays inert if that fails.
 */
#include "desktop/desktop_window_controller.h"
#include "desktop/korva_tray_service.h"
#include "fake_desktop_window.h"
#include "fake_tray_icon.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;
using korvane::test::FakeDesktopWindow;
using korvane::test::FakeTrayIcon;

class TrayServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initializeShowsIdleIconStartTooltipAndMenu()
    {
        // The order of these four matters. The controller works on the window and the service on
        // both tray and controller, so each is declared after what it uses and destroyed before
        // it.
        FakeTrayIcon tray;
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        KorvaTrayService service(tray, controller);

        service.initialize();
        service.initialize(); // once only

        QVERIFY(service.isInitialized() && tray.shown);
        QCOMPARE(tray.icons, QStringList { QStringLiteral("tray_idle") });
        QCOMPARE(tray.toolTip, QStringLiteral("Korvane — synchronisation des fichiers"));
        // The whole menu is compared, including its order and the two entries with empty key and
        // text between the groups. The keys matter beyond this test, since clicks are reported by
        // key and not by label.
        const QList<TrayMenuEntry> expected {
            { QStringLiteral("open"), QStringLiteral("Ouvrir Korvane"), true },
            { QString(), QString(), false },
            { QStringLiteral("pause"), QStringLiteral("Mettre en pause la synchronisation"), true },
            { QStringLiteral("settings"), QStringLiteral("Paramètres"), true },
            { QString(), QString(), false },
            { QStringLiteral("quit"), QStringLiteral("Quitter Korvane"), true },
        };
        QCOMPARE(tray.menu, expected);
        QCOMPARE(tray.calls.count(QStringLiteral("show")), 1);
    }

    void stateChangesSetIconAndTooltipOnce()
    {
        FakeTrayIcon tray;
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        KorvaTrayService service(tray, controller);
        service.initialize();

        // The service already counts as idle after initialize, so this is no change and nothing is
        // written. The tooltip about all files being up to date appears only on a return to idle
        // from another state, as at the end of this test.
        service.updateState(TraySyncState::idle); // the start tooltip stays
        QCOMPARE(tray.toolTip, QStringLiteral("Korvane — synchronisation des fichiers"));

        service.updateState(TraySyncState::error);
        service.updateState(TraySyncState::error);
        // Two reports of the same error add one icon, so the list holds two entries and not three.
        QCOMPARE(tray.icons, (QStringList { "tray_idle", "tray_error" }));
        QCOMPARE(tray.toolTip, QStringLiteral("Korvane — un ou plusieurs transferts ont echoue"));

        service.updateState(TraySyncState::syncing);
        QCOMPARE(tray.icons.last(), QStringLiteral("tray_syncing"));
        QCOMPARE(tray.toolTip, QStringLiteral("Korvane — synchronisation en cours..."));

        service.updateState(TraySyncState::idle);
        QCOMPARE(tray.icons.last(), QStringLiteral("tray_idle"));
        QCOMPARE(tray.toolTip, QStringLiteral("Korvane — tous les fichiers sont a jour"));
    }

    void failedInitializeLeavesEverythingInert()
    {
        FakeTrayIcon tray;
        // The fake fails at this call, which is partway through initialize.
        tray.failOn = QStringLiteral("setMenu");
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        KorvaTrayService service(tray, controller);

        service.initialize();
        QVERIFY(!service.isInitialized());
        // Counted after the failure, because the steps before it may have left calls of their own.
        // From here on the number must not move, and neither the state nor the paused flag may be
        // remembered.
        const int callsAfterInit = tray.calls.size();
        service.updateState(TraySyncState::error);
        service.setSyncPaused(true);
        QCOMPARE(tray.calls.size(), callsAfterInit);
        QCOMPARE(service.currentState(), TraySyncState::idle);
        QVERIFY(!service.isSyncPaused());
    }

    void pauseItemCallsBackAndLabelFollowsThePausedFlag()
    {
        FakeTrayIcon tray;
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        KorvaTrayService service(tray, controller);
        service.initialize();

        // Without a callback the item does nothing.
        tray.events.menuItemClick(QStringLiteral("pause"));
        QCOMPARE(tray.labelOf(QStringLiteral("pause")), KorvaTrayService::pauseLabel);

        // The root view's callback flips its flag and reports it back.
        bool paused = false;
        // The click itself does not change the label. It runs the callback, and the label follows
        // when the callback reports the new flag through setSyncPaused, so an owner that declines
        // to pause leaves the label as it was.
        service.setPauseCallback([&] {
            paused = !paused;
            service.setSyncPaused(paused);
        });
        tray.events.menuItemClick(QStringLiteral("pause"));
        QCOMPARE(tray.labelOf(QStringLiteral("pause")), QStringLiteral("Reprendre la synchronisation"));
        tray.events.menuItemClick(QStringLiteral("pause"));
        QCOMPARE(tray.labelOf(QStringLiteral("pause")), QStringLiteral("Mettre en pause la synchronisation"));

        // The label lives in the menu, so changing it means setting the menu again. The count is
        // taken after two real changes, and an unchanged flag must not add to it.
        const int menus = tray.calls.count(QStringLiteral("setMenu"));
        service.setSyncPaused(false); // unchanged: no rebuild
        QCOMPARE(tray.calls.count(QStringLiteral("setMenu")), menus);
    }

    void openSettingsLeftPressShowAndQuitDestroys()
    {
        FakeTrayIcon tray;
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        KorvaTrayService service(tray, controller);
        service.initialize();

        for (const QString& key : { QStringLiteral("open"), QStringLiteral("settings") }) {
            // Reset before each click, as the window would otherwise still be visible from the
            // previous one and the check would prove nothing.
            window.visible = false;
            tray.events.menuItemClick(key);
            QVERIFY2(window.visible, qPrintable(key));
        }
        window.visible = false;
        tray.events.leftPress();
        QVERIFY(window.visible);

        // An unknown key is ignored. It is tried before "quit", while the window still exists, so
        // that a wrong fall-through to quitting would be seen.
        tray.events.menuItemClick(QStringLiteral("unknown"));
        QVERIFY(!window.destroyed);
        tray.events.menuItemClick(QStringLiteral("quit"));
        QVERIFY(window.destroyed);
    }
};

KORVANE_TEST(TrayServiceTest)

#include "tray_service_test.moc"

/*
 * These tests check what the window controller does to a window, using a fake that records calls
 * and holds the geometry, minimum size and flags as plain fields. Most follow one life of the
 * window: initialize, being hidden by the close box or shown by the tray, a compact pop-up and
 * back, and quitting. The rest check the arithmetic that keeps the window and its frame inside the
 * display's free area. A test changes the fake's area, geometry or failOn between steps to play
 * the part of the display, the user or a failing platform.
 */
#include "desktop/desktop_window_controller.h"
#include "desktop/hide_to_tray_listener.h"
#include "fake_desktop_window.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;
using korvane::test::FakeDesktopWindow;

class WindowControllerTest : public QObject {
    Q_OBJECT
private:
    // Worked out apart from the controller, so that the tests do not compare its code with itself.
    // For the area at 1920,0 of 2560x1400 and a size of 1200x780 this gives x = 1920 + 1360 / 2 =
    // 2600 and y = 620 / 2 = 310.
    static QRect centredIn(const QRect& area, QSize size)
    {
        return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
            size.width(), size.height());
    }

private Q_SLOTS:
    void initializePreparesTheWindow_data()
    {
        QTest::addColumn<bool>("startHidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }
    void initializePreparesTheWindow()
    {
        QFETCH(bool, startHidden);
        FakeDesktopWindow window;
        window.area = QRect(1920, 0, 2560, 1400); // the display under the pointer
        // Starting in all three states at once shows that initialize leaves each of them before it
        // sets the bounds.
        window.fullScreen = window.maximized = window.minimized = true;
        DesktopWindowController controller(window);

        controller.initialize(startHidden);

        // The order is part of the check. The window is sized and titled before it is shown, so it
        // does not appear first at another place, and a hidden start differs only by leaving out
        // show and focus.
        QStringList expected { "setNormalTitleBar", "leaveFullScreen", "unmaximize", "restore", "setBounds",
            "setMinimumSize", "setShownInTaskbar", "setTitle" };
        if (!startHidden)
            expected << "show"
                     << "focus";
        expected << "setPreventClose";
        QCOMPARE(window.calls, expected);
        QCOMPARE(window.geometry, centredIn(window.area, QSize(1200, 780)));
        QCOMPARE(window.minimum, QSize(900, 600));
        QCOMPARE(window.title, QStringLiteral("Korvane"));
        QCOMPARE(window.visible, !startHidden);
        QVERIFY(window.inTaskbar && window.preventClose);
    }

    void aFailureEndsInitializeSilently()
    {
        FakeDesktopWindow window;
        // The failing call is still recorded, so it is the last entry. The steps after it, showing
        // the window and taking over the close box, must not have run, and no exception may reach
        // the caller.
        window.failOn = QStringLiteral("setTitle");
        DesktopWindowController controller(window);
        controller.initialize(false);
        QCOMPARE(window.calls.last(), QStringLiteral("setTitle"));
        QVERIFY(!window.visible);
        QVERIFY(!window.preventClose);
    }

    void closeBoxHidesAndTrayShowsAgainAtTheSameBounds()
    {
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        controller.initialize(false);
        // The listener turns a press on the close box into hiding, but only while preventClose is
        // set, which initialize did just before. Both halves are needed for the window to survive
        // the press.
        HideToTrayListener hideToTray(window);
        window.addListener(&hideToTray);
        window.geometry = QRect(100, 120, 1000, 700); // moved by the user
        const QRect before = window.geometry;

        window.pressCloseBox();
        QVERIFY(!window.visible);
        QVERIFY(!window.destroyed);

        controller.show();
        QVERIFY(window.visible);
        // Showing the window again must not centre it, as bounds that fit the display are left
        // alone.
        QCOMPARE(window.geometry, before);
    }

    void closeBoxWithoutPreventCloseLeavesTheWindowToThePlatform()
    {
        FakeDesktopWindow window;
        window.visible = true;
        // No controller has run here, so preventClose is still off and the listener must not hide
        // the window.
        HideToTrayListener hideToTray(window);
        window.addListener(&hideToTray);
        window.pressCloseBox();
        QVERIFY(!window.calls.contains(QStringLiteral("hide")));
    }

    void quitDestroysOrEndsTheProcess()
    {
        QList<int> exits;
        FakeDesktopWindow window;
        // The exit function is passed in so that the test can record the code instead of ending
        // its own process.
        DesktopWindowController controller(window, [&](int code) { exits.append(code); });
        controller.quit();
        QVERIFY(window.destroyed);
        QVERIFY(exits.isEmpty());

        FakeDesktopWindow refusing;
        // When the window cannot be destroyed, ending the process with code 0 is the way out. The
        // list still being empty after the first quit shows that this is a fallback and not an
        // extra step.
        refusing.failOn = QStringLiteral("destroy");
        DesktopWindowController fallback(refusing, [&](int code) { exits.append(code); });
        fallback.quit();
        QCOMPARE(exits, QList<int> { 0 });
    }

    void popupFromHiddenReturnsHiddenAtNormalSize()
    {
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        // A hidden start leaves no shown bounds to go back to, so leaving the pop-up hides the
        // window again and resets it to the normal size, centred. The smaller pop-up minimum has
        // to go back to 900x600 as well.
        controller.initialize(true);

        controller.enterCompactPopup();
        QVERIFY(controller.isCompactPopup());
        QVERIFY(window.visible && window.alwaysOnTop);
        QCOMPARE(window.minimum, QSize(360, 420));
        QCOMPARE(window.geometry, centredIn(window.area, QSize(460, 640)));

        controller.exitCompactPopup();
        QVERIFY(!controller.isCompactPopup());
        QVERIFY(!window.visible && !window.alwaysOnTop);
        QCOMPARE(window.minimum, QSize(900, 600));
        QCOMPARE(window.geometry, centredIn(window.area, QSize(1200, 780)));
    }

    void popupFromShownRestoresEarlierBounds()
    {
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        controller.initialize(false);
        window.geometry = QRect(40, 50, 1300, 900);

        controller.enterCompactPopup(QSize(500, 500));
        QCOMPARE(window.geometry, centredIn(window.area, QSize(500, 500)));

        controller.exitCompactPopup();
        QCOMPARE(window.geometry, QRect(40, 50, 1300, 900));
        QVERIFY(window.visible && !window.alwaysOnTop);

        // The remembered bounds are forgotten: a second pop-up from hidden ends hidden.
        window.hide();
        // If the bounds from the first pop-up were still kept, this one would take them for its
        // own and show the window on leaving.
        controller.enterCompactPopup();
        controller.exitCompactPopup();
        QVERIFY(!window.visible);
    }

    void exitWithoutPopupDoesNothing()
    {
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        controller.exitCompactPopup();
        QVERIFY(window.calls.isEmpty());
    }

    void failedPopupStepsAreSwallowedAndBoundsForgotten()
    {
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        controller.initialize(false);
        // Entering still counts as done when this step fails, so a later exit is not skipped. The
        // exit fails at the same call and must drop both the flag and the remembered bounds all
        // the same.
        window.failOn = QStringLiteral("setAlwaysOnTop");
        controller.enterCompactPopup();
        QVERIFY(controller.isCompactPopup());
        controller.exitCompactPopup(); // fails at its first step
        QVERIFY(!controller.isCompactPopup());
        window.failOn.clear();
        // The second round, without failures, makes the forgotten bounds visible: starting from
        // hidden, it has to end hidden.
        window.hide();
        controller.enterCompactPopup();
        controller.exitCompactPopup();
        QVERIFY(!window.visible);
    }

    // The window never reaches past the display it shows on: opened on a small one, and
    // shown again at bounds taken on a larger one (its last place, the place before the
    // pop-up) once the display has shrunk.
    void theWindowStaysWithinASmallerDisplay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("opened") << "opened";
        QTest::newRow("shown again from the tray") << "tray";
        QTest::newRow("back from the pop-up") << "popup";
    }
    void theWindowStaysWithinASmallerDisplay()
    {
        QFETCH(QString, way);
        const QRect small(0, 0, 1000, 700);
        FakeDesktopWindow window;
        DesktopWindowController controller(window);
        // Where the display shrinks is what separates the ways. For "opened" it is small from the
        // start, for the others only after the window has been left at 1300x850 on the larger one.
        if (way == u"opened") {
            window.area = small;
            controller.initialize(false);
        } else {
            controller.initialize(false);
            window.geometry = QRect(300, 200, 1300, 850); // where the user left it
            if (way == u"popup")
                controller.enterCompactPopup();
            else
                window.hide();
            window.area = small;
            if (way == u"popup")
                controller.exitCompactPopup();
            else
                controller.show();
        }
        QVERIFY(window.visible);
        // Both 1200x780 and 1300x850 exceed 1000x700 in width and height, so each way ends with
        // the window filling the area. The minimum of 900x600 still fits and stays.
        QCOMPARE(window.geometry, small);
        QCOMPARE(window.minimum, QSize(900, 600));

        // A display smaller than the minimum size holds the minimum down too.
        window.area = QRect(0, 0, 800, 560);
        controller.initialize(false);
        QCOMPARE(window.geometry, window.area);
        QCOMPARE(window.minimum, QSize(800, 560));
    }

    void boundsThatFitStayWhereTheyAre()
    {
        const QRect area(0, 0, 1920, 1080);
        // The right edge lies at 40 + 1300 = 1340 and the bottom at 50 + 900 = 950, both within
        // 1920x1080. In the second case 1000 + 1300 = 2300 goes past the right edge, so the window
        // moves to 310,90.
        QCOMPARE(DesktopWindowController::fitted(QRect(40, 50, 1300, 900), area), QRect(40, 50, 1300, 900));
        // Off the display's edge only: the same size, centred.
        QCOMPARE(DesktopWindowController::fitted(QRect(1000, 50, 1300, 900), area), centredIn(area, QSize(1300, 900)));
    }

    // The frame the window manager draws counts: the normal size where it fits with it,
    // else the area less the frame, the frame's edges on the area's.
    void theFrameIsCounted_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected"); // the client area, in a frame of 1, 20, 1, 4
        // The framed window is centred, not the client area. With its frame it is 1202x804, so the
        // frame starts at 119,48 and the client area at 120,68. Where that does not fit, the frame
        // comes off the area: 1000 - 2 = 998 and 700 - 24 = 676.
        QTest::newRow("fits") << QRect(0, 0, 1440, 900) << QRect(120, 68, 1200, 780);
        QTest::newRow("too small") << QRect(0, 0, 1000, 700) << QRect(1, 20, 998, 676);
        QTest::newRow("too small, below a panel") << QRect(0, 30, 1000, 670) << QRect(1, 50, 998, 646);
        QTest::newRow("as large as the normal size") << QRect(0, 0, 1200, 780) << QRect(1, 20, 1198, 756);
    }
    void theFrameIsCounted()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        const QMargins frame(1, 20, 1, 4);
        const QRect client = DesktopWindowController::centred(DesktopWindowController::normalSize, area, {}, frame);
        QCOMPARE(client, expected);
        // Adding the margins back gives the outer rectangle, which is the one that has to lie on
        // the display.
        QVERIFY(area.contains(client.marginsAdded(frame)));
        // Bounds whose frame would stick out are brought in the same way.
        QVERIFY(area.contains(DesktopWindowController::fitted(QRect(0, 0, 1000, 700), area, frame).marginsAdded(frame)));
    }

    // The frame is known once the window is on screen: the size applied before is
    // applied again with it, unless the user has moved or sized the window meanwhile.
    void theFrameKnownLateRefitsTheWindow()
    {
        FakeDesktopWindow window;
        window.area = QRect(0, 0, 1000, 700);
        DesktopWindowController controller(window);
        controller.initialize(false);
        QCOMPARE(window.geometry, window.area);
        // Plays the window manager reporting its frame after the window was placed. Until then the
        // window filled the whole area, and with the frame it would stick out.
        window.frameWith(QMargins(1, 20, 1, 4));
        QCOMPARE(window.geometry, QRect(1, 20, 998, 676));
        QCOMPARE(window.minimum, QSize(900, 600));

        window.area = QRect(0, 0, 1920, 1080);
        controller.initialize(false);
        // The geometry no longer equals what the controller applied last, which is how a move by
        // the user is told apart. The frame that arrives next must leave it alone.
        window.geometry = QRect(30, 40, 1000, 600); // moved by the user
        window.frameWith(QMargins(2, 24, 2, 2));
        QCOMPARE(window.geometry, QRect(30, 40, 1000, 600));
    }

    void centredKeepsPlaceWithoutADisplay()
    {
        // With an empty area there is nothing to centre in, so the position comes from the
        // fallback rectangle and the size from the request. The fallback's own 1x1 size is not
        // used.
        QCOMPARE(DesktopWindowController::centred(QSize(100, 50), QRect(), QRect(7, 8, 1, 1)), QRect(7, 8, 100, 50));
    }
};

KORVANE_TEST(WindowControllerTest)

#include "window_controller_test.moc"

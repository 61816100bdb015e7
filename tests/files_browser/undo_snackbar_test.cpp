#include "design_system/manual_timer_source.h"
#include "design_system/toast/korva_toast.h"
#include "features/files/presentation/undo_snackbar.h"
#include "support/test_registry.h"

#include <QWidget>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The undo snackbar leaves after its duration, on the window's display timers; a newer
// one is not cut short by the timer of the one it replaced.
class UndoSnackbarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leavesAfterItsDuration()
    {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        ManualTimerSource timers;
        KorvaToast::of(&window)->setTimerSource(&timers);
        int undone = 0;

        UndoSnackbar::show(&window, QStringLiteral("« a » renommé en « b »"), [&undone] { ++undone; });
        timers.advanceMsecs(3000);
        QVERIFY(UndoSnackbar::current(&window));
        UndoSnackbar::show(&window, QStringLiteral("« c » déplacé"), [&undone] { ++undone; });
        // The first one's time is up: the second stays.
        timers.advanceMsecs(UndoSnackbar::kDurationMs - 3000);
        QVERIFY(UndoSnackbar::current(&window));
        QCOMPARE(UndoSnackbar::current(&window)->text(), QStringLiteral("« c » déplacé"));
        timers.advanceMsecs(2999);
        QVERIFY(UndoSnackbar::current(&window));
        timers.advanceMsecs(1);
        QVERIFY(!UndoSnackbar::current(&window));
        QCOMPARE(undone, 0);
    }
};

KORVANE_TEST(UndoSnackbarTest)

#include "undo_snackbar_test.moc"

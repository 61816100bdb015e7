/*
 * Shows an undo snackbar in a window, lets ten minutes pass on a manual clock, then ends it in one
 * of four ways. Each row names the ending, the text of the undo snackbar expected afterwards
 * (empty for none) and how often the undo callback must have run. The clock has to be installed
 * before the first message is shown, so that the time limits run on it and the test needs no real
 * waiting.
 */
#include "design_system/manual_timer_source.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "error_views/error_snackbar.h"
#include "features/files/presentation/undo_snackbar.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QWidget>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The undo snackbar keeps the undo within reach: no time limit takes it away, nor do
// the ordinary messages shown meanwhile; the user, the next undo snackbar or an error
// snackbar do.
class UndoSnackbarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void staysUntilTheUserOrTheNextSnackbar_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("undone");
        QTest::newRow("Annuler") << "undo" << QString() << 1;
        QTest::newRow("closed") << "close" << QString() << 0;
        // Being replaced drops the first undo without running it. Both callbacks raise the same
        // counter, so a call to either one would show up as 1 instead of 0.
        QTest::newRow("next undo snackbar") << "next" << "« c » déplacé" << 0;
        QTest::newRow("error snackbar") << "error" << QString() << 0;
    }
    void staysUntilTheUserOrTheNextSnackbar()
    {
        QFETCH(QString, ending);
        QFETCH(QString, after);
        QFETCH(int, undone);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        ManualTimerSource timers;
        KorvaToast::of(&window)->setTimerSource(&timers);
        int undos = 0;

        UndoSnackbar* snackbar
            = UndoSnackbar::show(&window, QStringLiteral("« a » renommé en « b »"), [&undos] { ++undos; });
        // An ordinary message arrives while the undo is on offer; the checks below want the same
        // snackbar object with its text untouched.
        AppSnackbar::info(&window, QStringLiteral("Duplication de « a » en cours…"));
        timers.advanceMsecs(5000);
        // 10 * 60 * 1000 is 600,000 ms, so ten minutes pass on top of the first five seconds.
        timers.advanceMsecs(10 * 60 * 1000);
        // Runs the work queued by the timers, so that a removal posted to the event loop is seen
        // by the next check.
        QCoreApplication::processEvents();
        QCOMPARE(UndoSnackbar::current(&window), snackbar);
        QCOMPARE(snackbar->text(), QStringLiteral("« a » renommé en « b »"));

        if (ending == QLatin1String("undo"))
            snackbar->findChild<QAbstractButton*>(QStringLiteral("undoSnackbarAction"))->click();
        else if (ending == QLatin1String("close"))
            snackbar->findChild<QAbstractButton*>(QStringLiteral("undoSnackbarClose"))->click();
        else if (ending == QLatin1String("next"))
            UndoSnackbar::show(&window, QStringLiteral("« c » déplacé"), [&undos] { ++undos; });
        else
            ErrorSnackbar::show(&window, ErrorPresentation { QStringLiteral("Opération impossible") });
        QCoreApplication::processEvents();
        UndoSnackbar* shown = UndoSnackbar::current(&window);
        QCOMPARE(shown ? shown->text() : QString(), after);
        QCOMPARE(undos, undone);
        // Only the "next" row still has a snackbar here; the replacement must outlast the ten
        // minutes as the first one did.
        if (shown) {
            timers.advanceMsecs(10 * 60 * 1000);
            QCOMPARE(UndoSnackbar::current(&window), shown);
        }
    }
};

KORVANE_TEST(UndoSnackbarTest)

#include "undo_snackbar_test.moc"

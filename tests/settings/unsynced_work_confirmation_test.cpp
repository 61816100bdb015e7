/*
 * Checks the warning shown before unsent local work is discarded: its French wording, and the yes
 * or no it returns. A table fixes how the message opens for different counts. The dialog test then
 * starts the question as a coroutine, answers it through the dialog found under the window, and
 * only afterwards runs the task to read the bool. A last case asks after the window has been
 * destroyed.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "features/settings/presentation/unsynced_work_confirmation.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace korvane::test {

class UnsyncedWorkConfirmationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageCountsTheWork_data()
    {
        QTest::addColumn<qint64>("edits");
        QTest::addColumn<qint64>("uploads");
        QTest::addColumn<QString>("start");
        QTest::newRow("one edit") << 1ll << 0ll << "1 modification locale pas encore envoyée sera perdue.";
        QTest::newRow("edits") << 3ll << 0ll << "3 modifications locales pas encore envoyées seront perdues.";
        QTest::newRow("one upload") << 0ll << 1ll << "1 envoi en attente sera perdu.";
        // Two kinds joined by "et" take a plural verb even though the upload count is 1.
        QTest::newRow("both") << 2ll << 1ll
                              << "2 modifications locales pas encore envoyées et 1 envoi en attente seront perdus.";
    }
    void messageCountsTheWork()
    {
        QFETCH(qint64, edits);
        QFETCH(qint64, uploads);
        QFETCH(QString, start);
        QVERIFY(UnsyncedWorkConfirmation::message(UnsyncedLocalWork { edits, uploads }).startsWith(start));
    }

    // The dialog shows the counts; only the destructive button drops the work.
    void onlyTheDestructiveButtonAgrees_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("dismissed") << "dismiss" << false;
    }
    void onlyTheDestructiveButtonAgrees()
    {
        QFETCH(QString, answer);
        QFETCH(bool, agreed);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UnsyncedWorkConfirmation confirmation(&window);

        // The task is held, not awaited: confirmDiscard must have opened the dialog by the time it
        // returns, or the lookup below finds nothing.
        QCoro::Task<bool> asking = confirmation.confirmDiscard(UnsyncedLocalWork { 2, 1 });
        auto* dialog = window.findChild<AppDialog*>();
        QVERIFY(dialog);
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(), UnsyncedWorkConfirmation::message(UnsyncedLocalWork { 2, 1 }));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->actions().size(), 2);
        // Position matters: cancel is action 0 and confirm is action 1.
        auto* cancel = qobject_cast<AppButton*>(dialog->actions().at(0));
        auto* confirm = qobject_cast<AppButton*>(dialog->actions().at(1));
        QVERIFY(cancel && confirm);
        if (answer == "confirm")
            Q_EMIT confirm->clicked();
        else if (answer == "cancel")
            Q_EMIT cancel->clicked();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        // Run only after the answer was given, since nothing would press a button while this
        // waits.
        QCOMPARE(runTask(std::move(asking)), agreed);
    }

    void withoutAWindowTheWorkIsKept()
    {
        // Held by pointer so the window can die before the object that was given it; the answer
        // must then be false.
        auto window = std::make_unique<QWidget>();
        UnsyncedWorkConfirmation confirmation(window.get());
        window.reset();
        QVERIFY(!runTask(confirmation.confirmDiscard(UnsyncedLocalWork { 1, 0 })));
    }
};

KORVANE_TEST(UnsyncedWorkConfirmationTest)

} // namespace korvane::test

#include "unsynced_work_confirmation_test.moc"

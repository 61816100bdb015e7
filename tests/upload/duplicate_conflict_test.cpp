/*
 * Sends batches of picked files through the duplicate-name questions into a real upload queue,
 * then reads the store to see which rows arrived and with which conflict mode.
 * ConflictAwareEnqueue::run takes the batch, a way to ask (the dialog over the page) and a way to
 * queue. Where a question is expected, the test starts the run, answers or closes the dialog while
 * the run waits, and only then collects the result. Fixture, queue and page are made anew for each
 * test.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "features/upload/application/conflict_aware_enqueue.h"
#include "features/upload/presentation/duplicate_conflict_dialog.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "upload_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The dialog comes up only when the run reaches its question, so this polls until one exists and
// is visible. Null means that none was there at the last look.
AppDialog* openDialog(QWidget* window)
{
    AppDialog* found = nullptr;
    waitUntil([&] {
        found = window->findChild<AppDialog*>(QStringLiteral("duplicateConflictDialog"));
        return found && found->isVisible();
    });
    return found;
}

// What the queue holds, by name: the conflict mode of each row ("" for none).
QMap<QString, QString> queuedModes(UploadFixture& f)
{
    // QMap sorts its keys, so callers can compare keys() with an alphabetical list whatever the
    // order of the rows. Two rows of the same name would share one entry.
    QMap<QString, QString> modes;
    for (const UploadTaskRow& row : runTask(f.store->loadAll()))
        modes.insert(row.fileName, row.onConflict.value_or(QString()));
    return modes;
}

} // namespace

// The duplicate-name questions of a batch and what reaches the real queue.
class DuplicateConflictTest : public QObject {
    Q_OBJECT
    std::unique_ptr<UploadFixture> f;
    // Parent of the dialogs; destroying it while a question is open is how a test closes the page.
    std::unique_ptr<QWidget> page;

    // Writes each name as a real three-byte file and lists it as a candidate. The names in
    // existing are those taken as already present in the destination folder; they need not be on
    // disk.
    UploadBatch batch(const QStringList& names, const QSet<QString>& existing)
    {
        UploadBatch b { QStringLiteral("d1"), QStringLiteral("p1"), {}, existing };
        for (const QString& name : names)
            b.candidates.append({ f->writeFile(name, "abc"), name });
        return b;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UploadFixture>();
        QVERIFY(f->start());
        f->startQueue();
        page = std::make_unique<QWidget>();
        page->resize(900, 600);
        page->show();
        // A child widget reports isVisible() only when its parents are shown, and openDialog()
        // waits for exactly that.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void cleanup()
    {
        // The page goes first, so a dialog still open over it is gone while the fixture and its
        // queue exist.
        page.reset();
        f.reset();
    }

    // remaining counts the questions still to come after this one: 0 leaves the suffix out, 2 adds
    // "(+ 2 autre(s))".
    void texts_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("message");
        QTest::newRow("last") << 0 << "\"a.txt\" existe déjà dans ce dossier.";
        QTest::newRow("two more") << 2 << "\"a.txt\" (+ 2 autre(s)) existe déjà dans ce dossier.";
    }
    void texts()
    {
        QFETCH(int, remaining);
        QFETCH(QString, message);
        AppDialog* dialog = DuplicateConflictDialog::open(page.get(), QStringLiteral("a.txt"), remaining);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("duplicateMessage"))->text(), message);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("duplicateHint"))->text(),
            QStringLiteral("Voulez-vous conserver les deux ? Le nouveau fichier sera renommé automatiquement "
                           "(par ex. \"a.txt\" -> \"a.txt (1)\")."));
        dialog->dismiss();
    }

    // a.txt exists in the folder, b.txt does not: the answer decides a.txt's road only.
    void answersDecideTheQueue_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("modeOfA");
        QTest::newRow("keep both") << "keep" << QStringList { "a.txt", "b.txt" } << "rename";
        QTest::newRow("cancel") << "cancel" << QStringList { "b.txt" } << "";
        QTest::newRow("escape counts as cancel") << "escape" << QStringList { "b.txt" } << "";
    }
    void answersDecideTheQueue()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, queued);
        QFETCH(QString, modeOfA);
        // A QCoro task starts running when it is created, so the question can come up while the
        // test merely holds the task. Waiting for it here with runTask would block, since nobody
        // would have answered yet.
        QCoro::Task<ConflictAwareEnqueueResult> running = ConflictAwareEnqueue::run(
            batch({ QStringLiteral("a.txt"), QStringLiteral("b.txt") }, { QStringLiteral("a.txt") }),
            DuplicateConflictDialog::askOver(page.get()), ConflictAwareEnqueue::into(*f->queue));
        AppDialog* dialog = openDialog(page.get());
        QVERIFY(dialog);
        // The dimmed background does not answer.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(dialog->isVisible());
        if (answer == QLatin1String("keep"))
            dialog->findChild<AppButton*>(QStringLiteral("duplicateKeepBoth"))->click();
        else if (answer == QLatin1String("cancel"))
            dialog->findChild<AppButton*>(QStringLiteral("duplicateCancel"))->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        const ConflictAwareEnqueueResult result = runTask(std::move(running));

        QCOMPARE(result.queued, queued.size());
        const QMap<QString, QString> modes = queuedModes(*f);
        QCOMPARE(modes.keys(), queued);
        // The default "absent" tells a missing row from a row without a mode: b.txt must be in the
        // queue, and with no mode, whatever was answered for a.txt.
        QCOMPARE(modes.value(QStringLiteral("b.txt"), QStringLiteral("absent")), QString());
        // After a cancel a.txt has no row, which the comparison of the keys has already
        // established, so there is no mode to check.
        if (modes.contains(QStringLiteral("a.txt")))
            QCOMPARE(modes.value(QStringLiteral("a.txt")), modeOfA);
    }

    // All three names collide; the first question is answered with "keep both" and the page goes
    // away during the second. The run must then end as abandoned with nothing queued, not even
    // a.txt, which already had its answer.
    void pageClosedDuringTheQuestionsQueuesNothing()
    {
        QCoro::Task<ConflictAwareEnqueueResult> running = ConflictAwareEnqueue::run(
            batch({ QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") },
                { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") }),
            DuplicateConflictDialog::askOver(page.get()), ConflictAwareEnqueue::into(*f->queue));
        AppDialog* first = openDialog(page.get());
        QVERIFY(first);
        QVERIFY(first->findChild<QLabel*>(QStringLiteral("duplicateMessage"))->text().contains(u"(+ 2 autre(s))"));
        // Turns null when the answered dialog is deleted. Both dialogs have the same object name,
        // so without this the search below could find the first one again and take it for the
        // second.
        QPointer<AppDialog> answered(first);
        first->findChild<AppButton*>(QStringLiteral("duplicateKeepBoth"))->click();
        QVERIFY(waitUntil([&] {
            const auto* second = page->findChild<AppDialog*>(QStringLiteral("duplicateConflictDialog"));
            return !answered && second && second->isVisible();
        }));
        // Destroys the second dialog along with its parent, without any button having been
        // pressed.
        page.reset();
        const ConflictAwareEnqueueResult result = runTask(std::move(running));
        QVERIFY(result.abandoned);
        QCOMPARE(result.queued, 0);
        QVERIFY(runTask(f->store->loadAll()).empty());
    }

    // One file gone since it was picked costs only that file.
    void aVanishedFileDoesNotStopTheBatch()
    {
        // No name is marked as existing, so no question comes up and the run can be waited for
        // directly.
        UploadBatch b = batch({ QStringLiteral("gone.txt"), QStringLiteral("kept.txt") }, {});
        // Removed after it was listed, so the run meets a candidate whose path leads nowhere: one
        // failed path, one file queued.
        QVERIFY(QFile::remove(b.candidates.first().localPath));
        const ConflictAwareEnqueueResult result = runTask(ConflictAwareEnqueue::run(
            std::move(b), DuplicateConflictDialog::askOver(page.get()), ConflictAwareEnqueue::into(*f->queue)));
        QCOMPARE(result.queued, 1);
        QCOMPARE(result.failedPaths.size(), 1);
        QCOMPARE(queuedModes(*f).keys(), QStringList { QStringLiteral("kept.txt") });
    }
};

KORVANE_TEST(DuplicateConflictTest)
#include "duplicate_conflict_test.moc"

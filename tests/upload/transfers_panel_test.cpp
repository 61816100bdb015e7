/*
 * Checks what the transfers card and the floating panel around it show for a given list of
 * uploads. The first tests hand fixed task lists to a card and read its labels, rows and buttons
 * by object name. The later ones put the panel over a running queue and a temporary database,
 * where the queue's state decides when the panel opens and how tall it is. Layout and queue work
 * finish later, in the event loop, so those tests wait or process events before they measure.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/presentation/floating_upload_panel.h"
#include "features/upload/presentation/transfer_task_tile.h"
#include "features/upload/presentation/transfers_card.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "upload_fixture.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Lets a data table store a whole task list in one column and fetch it back. It stands at global
// scope, ahead of the first use of the type in a column.
Q_DECLARE_METATYPE(QList<korvane::UploadTask>)

namespace {

UploadTask uploadTask(const QString& id, UploadStatus status, qint64 uploaded, qint64 total,
    std::optional<QString> error = std::nullopt, QString name = QString())
{
    UploadTask task;
    task.id = id;
    // Without a name the file is called after its id, so task a becomes a.bin.
    task.fileName = name.isEmpty() ? id + QStringLiteral(".bin") : name;
    task.status = status;
    task.uploadedBytes = uploaded;
    task.totalBytes = total;
    task.error = std::move(error);
    return task;
}

// Identifies the actions of a row by their tooltips, in the order of the widget tree. Hidden
// buttons are found too, and so are old ones still waiting for a deferred deletion: an empty list
// means that the row holds no button at all.
QStringList actionTooltips(const QWidget* row)
{
    QStringList tips;
    for (const AppIconButton* button : row->findChildren<AppIconButton*>())
        tips.append(button->toolTip());
    return tips;
}

} // namespace

// The card over fixed task lists, and the floating panel over the real queue.
class TransfersPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryAndFirstRow_data()
    {
        QTest::addColumn<QList<UploadTask>>("tasks");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("failedActions");
        QTest::addColumn<bool>("progressBar");

        // 1,048,576 bytes, shown as 1.0 MB: sizes are divided by 1024, as 2048 bytes give 2.0 KB.
        const qint64 mb = 1024 * 1024;
        const QStringList cancel { QStringLiteral("Annuler") };
        const QStringList retryRemove { QStringLiteral("Réessayer"), QStringLiteral("Supprimer de la file") };
        QTest::newRow("one completed") << QList { uploadTask("a", UploadStatus::completed, 2048, 2048) } << "1 termine"
                                       << "2.0 KB • Termine" << QStringList() << false << false;
        QTest::newRow("two completed") << QList { uploadTask("a", UploadStatus::completed, 1, 1),
            uploadTask("b", UploadStatus::completed, 1, 1) }
                                       << "2 termines"
                                       << "1 B • Termine" << QStringList() << false << false;
        // The summary counts the whole list, with a queued task as "en cours", while the subtitle
        // and the actions are those of the first row. The buttons for failures show because of c,
        // although the first row has not failed. A queued row has no progress bar.
        QTest::newRow("queued, completed, failed") << QList { uploadTask("a", UploadStatus::queued, 0, mb),
            uploadTask("b", UploadStatus::completed, 1, 1), uploadTask("c", UploadStatus::failed, 0, 1) }
                                                   << "1 en cours • 1 termine • 1 en echec"
                                                   << "0 B / 1.0 MB • 0 %" << cancel << true << false;
        // A canceled task is counted nowhere in the summary, yet it keeps a row that can be
        // retried or removed. It is no failure, so the buttons that act on all failures stay
        // hidden.
        QTest::newRow("only canceled") << QList { uploadTask("a", UploadStatus::canceled, 0, 1) } << "Aucun transfert"
                                       << "Annule" << retryRemove << false << false;
        // 512 * 1024 of 1024 * 1024 bytes is 50 %. Among these cases, only the uploading one has a
        // bar.
        QTest::newRow("uploading half") << QList { uploadTask("a", UploadStatus::uploading, 512 * 1024, mb) }
                                        << "1 en cours"
                                        << "512.0 KB / 1.0 MB • 50 %" << cancel << false << true;
        // A paused task shows its percentage but offers no action, has no bar and is left out of
        // the summary.
        QTest::newRow("paused") << QList { uploadTask("a", UploadStatus::paused, 1024, 2048) } << "Aucun transfert"
                                << "1.0 KB / 2.0 KB • 50 %" << QStringList() << false << false;
        QTest::newRow("failed without text") << QList { uploadTask("a", UploadStatus::failed, 0, 1) } << "1 en echec"
                                             << "Echec" << retryRemove << true << false;
        // The service's own words (here a size refusal) never reach the row.
        QTest::newRow("failed with a service text")
            << QList { uploadTask(
                   "a", UploadStatus::failed, 0, 1, QStringLiteral("<b>Fichier trop volumineux</b> : limite 10 MB")) }
            << "1 en echec"
            << "Une erreur est survenue. Réessayez dans quelques instants." << retryRemove << true << false;
    }

    void summaryAndFirstRow()
    {
        QFETCH(QList<UploadTask>, tasks);
        QFETCH(QString, summary);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, actions);
        QFETCH(bool, failedActions);
        QFETCH(bool, progressBar);
        TransfersCard card;
        card.resize(FloatingUploadPanel::kMaxWidth, FloatingUploadPanel::kMaxHeight);
        card.setTasks(tasks);
        card.show();
        // A child counts as visible only once its parents are shown, so the visibility checks
        // below need the card on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("transfersSummary"))->text(), summary);
        const QList<TransferTaskTile*> rows = card.findChildren<TransferTaskTile*>();
        // Every task has a row, even those that the summary does not count.
        QCOMPARE(rows.size(), tasks.size());
        const TransferTaskTile* first = rows.first();
        QCOMPARE(first->row().id, tasks.first().id);
        // The whole line, which the row may end with an ellipsis, is its tooltip.
        QCOMPARE(first->findChild<QLabel*>(QStringLiteral("taskSubtitle"))->toolTip(), subtitle);
        QCOMPARE(actionTooltips(first), actions);
        // The bar must be absent, not just hidden: findChild() would return a hidden one as well.
        QCOMPARE(first->findChild<QWidget*>(QStringLiteral("taskProgressBar")) != nullptr, progressBar);
        // These two buttons exist in each case and only their visibility changes, so the pointer
        // is used without a null test.
        QCOMPARE(card.findChild<AppButton*>(QStringLiteral("retryAllButton"))->isVisible(), failedActions);
        QCOMPARE(card.findChild<AppIconButton*>(QStringLiteral("clearFailedButton"))->isVisible(), failedActions);
    }

    // A new state of the queue keeps the row of each task: progress moves in place, and a
    // task that fails shows its new actions, none of the old.
    void aTaskKeepsItsRowAcrossUpdates()
    {
        TransfersCard card;
        card.resize(FloatingUploadPanel::kMaxWidth, 300);
        card.show();
        card.setTasks({ uploadTask("a", UploadStatus::uploading, 10, 100), uploadTask("b", UploadStatus::queued, 0, 1) });
        // Kept as the identity of the rows: the later checks compare pointers, so a row rebuilt
        // with the same content would fail them.
        const QList<TransferTaskTile*> before = card.findChildren<TransferTaskTile*>();
        QCOMPARE(before.size(), 2);
        // A QPointer turns null when its widget is destroyed, so a bar that was replaced is
        // noticed even if the new one lands at the same address.
        const QPointer<QWidget> bar = before[0]->findChild<QWidget*>(QStringLiteral("taskProgressBar"));
        QVERIFY(bar);

        card.setTasks({ uploadTask("a", UploadStatus::uploading, 50, 100), uploadTask("b", UploadStatus::queued, 0, 1) });
        QCOMPARE(card.findChildren<TransferTaskTile*>(), before);
        QCOMPARE(before[0]->findChild<QWidget*>(QStringLiteral("taskProgressBar")), bar.data());
        QVERIFY(before[0]->findChild<QLabel*>(QStringLiteral("taskSubtitle"))->toolTip().contains(QStringLiteral("50 %")));

        // Changes two things at once: the order of the tasks and the status of a. Row b must now
        // come first, and both rows must still be the old objects.
        card.setTasks({ uploadTask("b", UploadStatus::queued, 0, 1), uploadTask("a", UploadStatus::failed, 50, 100) });
        const QList<TransferTaskTile*> after = card.findChildren<TransferTaskTile*>();
        QCOMPARE(after, (QList<TransferTaskTile*> { before[1], before[0] }));
        QCOMPARE(actionTooltips(before[0]), (QStringList { QStringLiteral("Réessayer"), QStringLiteral("Supprimer de la file") }));
        // No event is processed after setTasks(), so the old bar and the old action must have left
        // the row already; a deletion merely put off would still be found here.
        QVERIFY(!before[0]->findChild<QWidget*>(QStringLiteral("taskProgressBar")));

        // Dropping b removes its row at once and leaves the row of a untouched.
        card.setTasks({ uploadTask("a", UploadStatus::failed, 50, 100) });
        QCOMPARE(card.findChildren<TransferTaskTile*>(), QList<TransferTaskTile*> { before[0] });
    }

    void namesArePlainText()
    {
        TransfersCard card;
        card.resize(FloatingUploadPanel::kMaxWidth, 200);
        // A label left to guess its format would take this name for rich text and hide the tag.
        const QString name = QStringLiteral("<img src=x>rapport.pdf");
        card.setTasks({ uploadTask("a", UploadStatus::queued, 0, 1, std::nullopt, name) });
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const auto* label = card.findChild<QLabel*>(QStringLiteral("taskName"));
        // This is the check that matters for display: text() returns the string as it was set,
        // whatever the format.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), name);
    }

    // Docked at its highest over a long queue, the card keeps its title and summary
    // whole, one above the other.
    void dockedHeaderKeepsTitleAboveSummary()
    {
        const int height = FloatingUploadPanel::kMaxHeight;
        QList<UploadTask> uploads;
        // Far more rows than the maximum height can hold, so the list competes with the header for
        // space.
        for (int index = 0; index < 100; ++index)
            uploads.append(uploadTask(QStringLiteral("u%1").arg(index), UploadStatus::queued, 0, 900));
        QWidget host;
        host.resize(1440, 900);
        auto* card = new TransfersCard(&host);
        card->setTasks(uploads);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Placed by hand as a docked card would be, its right and bottom edges kMargin away from
        // those of the host. The host is already on screen, so the layout has to adapt to this
        // size.
        card->setGeometry(host.width() - FloatingUploadPanel::kMargin - FloatingUploadPanel::kMaxWidth,
            host.height() - FloatingUploadPanel::kMargin - height, FloatingUploadPanel::kMaxWidth, height);
        // Lets the layout requests posted by the new geometry run before the labels are measured.
        QCoreApplication::processEvents();
        const auto* title = card->findChild<QLabel*>(QStringLiteral("transfersTitle"));
        const auto* summary = card->findChild<QLabel*>(QStringLiteral("transfersSummary"));
        QCOMPARE(summary->text(), QStringLiteral("100 en cours"));
        // A label squeezed by its layout ends up lower than its size hint, which would cut the
        // text.
        QVERIFY(title->height() >= title->sizeHint().height());
        QVERIFY(summary->height() >= summary->sizeHint().height());
        // Both rectangles are moved into the card's coordinates, since a label's own position is
        // relative to its direct parent.
        const QRect titleArea(title->mapTo(card, QPoint(0, 0)), title->size());
        const QRect summaryArea(summary->mapTo(card, QPoint(0, 0)), summary->size());
        QVERIFY(!titleArea.intersects(summaryArea));
        QVERIFY(summaryArea.top() >= titleArea.top());
    }

    // The tasks an earlier run left (finished and failed) make the list go from empty to
    // not empty: the card opens itself, as tall as its rows need, up to its maximum.
    void earlierTasksOpenTheCardWhichFitsItsRows()
    {
        UploadFixture f;
        QVERIFY(f.start());
        // The rows go into the table before the queue is built, so it finds them as work of an
        // earlier run. No file is written at localPath: finished and failed rows are shown, not
        // sent.
        for (const QString& id : { QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3") }) {
            UploadQueueCompanion row = UploadQueueCompanion::insert({ .id = id,
                .driveId = QStringLiteral("d1"),
                .parentId = QStringLiteral("p1"),
                .fileName = id + QStringLiteral(".txt"),
                .localPath = f.dir.filePath(id),
                .createdAt = f.clock.nowUtc() });
            row.totalBytes = 3;
            row.transferredBytes = 3;
            // t1 and t2 are done and t3 has failed; none of them is left to run.
            row.state = id == QStringLiteral("t3") ? upload_state::failed : upload_state::done;
            runTask(f.store->enqueue(std::move(row)));
        }
        UploadQueueCubit& queue = f.startQueue();
        TransfersPanelController controller;
        // Declared after the queue's fixture and the controller, so it is destroyed first and
        // takes the panel, its child, along while both still exist.
        QWidget host;
        host.resize(1440, 900);
        auto* panel = new FloatingUploadPanel(queue, controller, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(waitUntil([&] { return queue.state().size() == 3; }));
        // The controller's state and the widget are both awaited, as one may change before the
        // other.
        QVERIFY(waitUntil([&] { return controller.isOpen() && panel->isVisible(); }));
        QCoreApplication::processEvents();
        const QList<TransferTaskTile*> rows = panel->findChildren<TransferTaskTile*>();
        QCOMPARE(rows.size(), 3);
        // A lower bound for the height: the title and the rows, without the summary, margins or
        // spacing.
        int needed = panel->findChild<QLabel*>(QStringLiteral("transfersTitle"))->sizeHint().height();
        for (const TransferTaskTile* row : rows)
            needed += row->sizeHint().height();
        QVERIFY2(panel->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(panel->height()).arg(needed)));
        QVERIFY(panel->height() <= FloatingUploadPanel::kMaxHeight);
        // QRect::bottom() is top + height - 1, hence the extra 1: in a host 900 high, the last
        // pixel line is 899 - kMargin.
        QCOMPARE(panel->geometry().bottom(), host.height() - FloatingUploadPanel::kMargin - 1);
    }

    // Opened over nothing, or held short by the window, the card keeps its header whole,
    // the title above the summary; with nothing listed it is that header alone.
    void headerStaysWholeWhenEmptyOrShort_data()
    {
        QTest::addColumn<int>("finished");
        QTest::addColumn<QSize>("window");
        QTest::newRow("nothing listed") << 0 << QSize(1440, 900);
        QTest::newRow("nothing listed, small window") << 0 << QSize(1000, 700);
        // 120 pixels are too few for a header and three rows, so it is the list that has to give
        // way.
        QTest::newRow("rows in a short window") << 3 << QSize(1000, 120);
    }

    void headerStaysWholeWhenEmptyOrShort()
    {
        QFETCH(int, finished);
        QFETCH(QSize, window);
        UploadFixture f;
        QVERIFY(f.start());
        // Runs zero times for the empty cases, which leaves the table empty.
        for (int index = 0; index < finished; ++index) {
            const QString id = QStringLiteral("t%1").arg(index);
            UploadQueueCompanion row = UploadQueueCompanion::insert({ .id = id,
                .driveId = QStringLiteral("d1"),
                .parentId = QStringLiteral("p1"),
                .fileName = id + QStringLiteral(".txt"),
                .localPath = f.dir.filePath(id),
                .createdAt = f.clock.nowUtc() });
            row.totalBytes = 3;
            row.transferredBytes = 3;
            row.state = upload_state::done;
            runTask(f.store->enqueue(std::move(row)));
        }
        UploadQueueCubit& queue = f.startQueue();
        TransfersPanelController controller;
        QWidget host;
        host.resize(window);
        auto* panel = new FloatingUploadPanel(queue, controller, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(waitUntil([&] { return queue.state().size() == finished; }));
        // With nothing listed the card does not open by itself, so it is opened here as the user
        // would do it.
        controller.open();
        QCoreApplication::processEvents();
        // A second turn takes up what the first one may have posted, such as a resize that follows
        // from a new layout.
        QCoreApplication::processEvents();
        const auto* title = panel->findChild<QLabel*>(QStringLiteral("transfersTitle"));
        const auto* summary = panel->findChild<QLabel*>(QStringLiteral("transfersSummary"));
        QCOMPARE(summary->text(), finished ? QStringLiteral("%1 termines").arg(finished) : QStringLiteral("Aucun transfert"));
        QVERIFY2(title->height() >= title->sizeHint().height(), qPrintable(QString::number(title->height())));
        QVERIFY2(summary->height() >= summary->sizeHint().height(), qPrintable(QString::number(summary->height())));
        const QRect titleArea(title->mapTo(panel, QPoint(0, 0)), title->size());
        const QRect summaryArea(summary->mapTo(panel, QPoint(0, 0)), summary->size());
        // Strictly below: the last line of the title comes before the first line of the summary.
        QVERIFY(titleArea.bottom() < summaryArea.top());
        // The summary also ends inside the panel, which a window 120 high could otherwise cut off.
        QVERIFY(summaryArea.bottom() < panel->height());
        if (!finished) {
            // No empty band under the header.
            QVERIFY(!panel->findChild<QWidget*>(QStringLiteral("transfersList"))->isVisible());
            QVERIFY2(panel->height() <= summaryArea.bottom() + 24, qPrintable(QString::number(panel->height())));
        }
    }

    // Opens with the first task; closed by the user it stays closed while tasks
    // remain, and opens again for the first task after the list was emptied.
    void opensItselfOncePerNonEmptyQueue()
    {
        UploadFixture f;
        QVERIFY(f.start());
        UploadQueueCubit& queue = f.startQueue();
        // Each call writes its own three-byte file and sends it through the queue, so the task
        // goes on to complete by itself.
        const auto insertQueued = [&f, &queue](const QString& name) {
            const QString path = f.writeFile(name + QStringLiteral(".txt"), "abc");
            runTask(queue.enqueue(QStringLiteral("d1"), path, QStringLiteral("p1")));
        };
        const auto allDone = [&queue](int count) {
            // The count is needed as well: all_of() is true for an empty list, which would end the
            // wait too early.
            return queue.state().size() == count
                && std::all_of(queue.state().cbegin(), queue.state().cend(),
                    [](const UploadTask& task) { return task.status == UploadStatus::completed; });
        };
        TransfersPanelController controller;
        QWidget host;
        host.resize(1000, 700);
        auto* panel = new FloatingUploadPanel(queue, controller, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // An empty queue at start does not open the panel.
        QVERIFY(!panel->isVisible());

        insertQueued(QStringLiteral("t1"));
        QVERIFY(waitUntil([&] { return controller.isOpen() && panel->isVisible(); }));
        // As with bottom(), right() is the last column inside: in a host 1000 wide, 999 - kMargin.
        QCOMPARE(panel->geometry().right(), host.width() - FloatingUploadPanel::kMargin - 1);
        QVERIFY(panel->width() <= FloatingUploadPanel::kMaxWidth);
        // The first task is finished before the panel is closed, so no late update of it can mix
        // with the next step.
        QVERIFY(waitUntil([&] { return allDone(1); }));

        panel->findChild<AppIconButton*>(QStringLiteral("closeTransfersButton"))->click();
        // click() runs its slots before it returns, so the closing is checked without a wait.
        QVERIFY(!controller.isOpen());
        QVERIFY(!panel->isVisible());
        // The finished t1 is still listed, so the list grows from one to two and was never empty
        // in between.
        insertQueued(QStringLiteral("t2"));
        QVERIFY(waitUntil([&] { return allDone(2); }));
        // Gives a belated opening the chance to happen before the panel is checked to be still
        // closed.
        QCoreApplication::processEvents();
        QVERIFY(!controller.isOpen());

        // "Effacer terminés" through the real queue empties the list.
        panel->findChild<AppIconButton*>(QStringLiteral("clearCompletedButton"))->click();
        // The list must be seen empty before t3 is added; otherwise this would be one more task in
        // a non-empty list, which opens nothing.
        QVERIFY(waitUntil([&] { return queue.state().isEmpty(); }));
        insertQueued(QStringLiteral("t3"));
        QVERIFY(waitUntil([&] { return controller.isOpen() && panel->isVisible(); }));
    }
};

KORVANE_TEST(TransfersPanelTest)
#include "transfers_panel_test.moc"

/*
 * Drives the page of pinned items with synthetic clicks and keys, and checks what it lists, opens,
 * unpins and says in toasts. Each test gets a new fixture, window and page. Pins are made through
 * the fixture's pinning service and the page follows them by itself, later than the call that made
 * them, so tests wait for rows with waitUntil. Opening goes through a FileOpener built in init,
 * whose launch step only appends the path to m_launched, so no outside program starts.
 */
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/tables.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "features/opener/application/download_manager_opener_downloads.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/opener/application/file_opener.h"
#include "features/pinning/presentation/pinned_list_row.h"
#include "features/pinning/presentation/pinned_page.h"
#include "features/pinning/presentation/write_back_copy_opener.h"
#include "pinning_fixture.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/network_reachability_monitor.h"
#include "support/database_faults.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Lets the enums travel through addColumn and QFETCH as table values. The macro must stand outside
// any namespace, hence the full names.
Q_DECLARE_METATYPE(korvane::ScanStatus)
Q_DECLARE_METATYPE(korvane::DlpStatus)

namespace {

// The machine's connection as the test sets it; the system's backend is never loaded,
// its gate staying closed.
class SwitchedReachability final : public NetworkReachabilityMonitor {
public:
    explicit SwitchedReachability(DeferredStartGate& closedGate)
        : NetworkReachabilityMonitor(closedGate)
    {
    }
    void setConnected(bool connected) { report(connected); }
};

} // namespace

// The screen of pinned items, on the offscreen platform, over real pins.
class PinnedPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PinningFixture> f;
    // The opener the application gives the screen, over the real cache, tree and outbox.
    std::unique_ptr<FilesRemoteDatasource> m_remote;
    std::unique_ptr<FilesRepositoryImpl> m_files;
    std::unique_ptr<LocalDriveRepositoryImpl> m_tree;
    std::unique_ptr<CacheWriteBackTracker> m_tracker;
    std::unique_ptr<DownloadManagerOpenerDownloads> m_downloads;
    // A plain member, so it outlives m_reachability, which is built on it in init and reset in
    // cleanup.
    DeferredStartGate m_closedGate { DeferredStartGate::Initially::Closed };
    std::unique_ptr<SwitchedReachability> m_reachability;
    std::unique_ptr<WriteBackCopyOpener> m_opener;
    QStringList m_launched;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it, so the pointer must not be used after cleanup has
    // reset the window.
    PinnedPage* m_page = nullptr;

    // Visibility is asked relative to the page, so a row the page itself has hidden is left out
    // whatever the state of the window.
    QList<PinnedListRow*> rows() const
    {
        QList<PinnedListRow*> visible;
        for (PinnedListRow* row : m_page->findChildren<PinnedListRow*>()) {
            if (row->isVisibleTo(m_page))
                visible << row;
        }
        return visible;
    }
    // The names come in the order in which findChildren gives the rows, not by their position on
    // screen. The checks on sorting compare that order.
    QStringList rowNames() const
    {
        QStringList names;
        for (PinnedListRow* row : rows())
            names << row->item().displayName();
        return names;
    }
    // Gives the current widget of the page's stack, whose object name tells the page's state, such
    // as pinnedLoading, pinnedEmpty or pinnedList. Null when the page has no stack.
    QWidget* shown() const
    {
        auto* stack = m_page->findChild<QStackedLayout*>();
        return stack ? stack->currentWidget() : nullptr;
    }
    // Looked up through the window and not the page, so messages of the page and of an opener
    // called with that window land in the same list.
    QStringList toasts() const
    {
        QStringList texts;
        for (ToastView* toast : KorvaToast::of(m_window.get())->active())
            texts << toast->spec().message;
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PinningFixture>();
        QVERIFY(f->start());
        m_launched.clear();
        // Each object below is given ones made above it: the repository needs the remote source,
        // the tree needs the repository, and the tracker needs the tree. The order of these lines
        // must hold.
        m_remote = std::make_unique<FilesRemoteDatasource>(*f->client, f->clock);
        m_files = std::make_unique<FilesRepositoryImpl>(*m_remote, f->clock, f->database.get());
        m_tree = std::make_unique<LocalDriveRepositoryImpl>(*f->database, *m_files, f->clock);
        m_tracker = std::make_unique<CacheWriteBackTracker>(*m_tree, *f->journal, f->clock);
        m_downloads = std::make_unique<DownloadManagerOpenerDownloads>(*f->manager);
        m_reachability = std::make_unique<SwitchedReachability>(m_closedGate);
        // The callback reads the members when it runs, not when it is made, so they must live as
        // long as m_opener may call it.
        m_opener = std::make_unique<WriteBackCopyOpener>([this] {
            // The empty lookup leaves the sync folder out of these tests.
            auto opener = std::make_shared<FileOpener>(*m_downloads, FileOpener::SyncFolderLookup {}, m_tree.get(),
                m_tracker.get(), [this](const QString& path) {
                    // The path is only noted, and a default OpenResult counts as a launch that
                    // worked: tests that open a file expect no toast after it.
                    m_launched << path;
                    return OpenResult {};
                });
            // Has the opener ask the service for the item's present state before it hands over a
            // copy, unless m_reachability says there is no connection. aCondemnedCopyNeverOpens
            // checks both paths.
            opener->setServiceItemLookup(FileOpener::askingService(*m_remote, f->clock, m_reachability.get()));
            return opener;
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_page = new PinnedPage(*f->pinning, *m_opener, m_window.get());
        m_page->resize(900, 600);
        m_window->show();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init. The window goes first because its page refers
        // to m_opener and the pinning service, and the fixture goes last because the others are
        // built on its client, clock, database and manager.
        m_window.reset();
        m_opener.reset();
        m_reachability.reset();
        m_downloads.reset();
        m_tracker.reset();
        m_tree.reset();
        m_files.reset();
        m_remote.reset();
        f.reset();
    }

    void showsTheEmptyStateWithoutPins()
    {
        // The page was only just built and has not read its pins yet, so this check must come
        // before any wait.
        QCOMPARE(shown()->objectName(), QStringLiteral("pinnedLoading"));
        QVERIFY(waitUntil([&] { return shown()->objectName() == QStringLiteral("pinnedEmpty"); }));
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("pinnedTitle"))->text(), PinnedPage::kTitle);
        QStringList texts;
        for (QLabel* label : shown()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(PinnedPage::kEmptyTitle));
        QVERIFY(texts.contains(PinnedPage::kEmptyText));
    }

    // A database that cannot be read shows the error, not a spinner that never ends.
    void unreadablePinsShowTheError()
    {
        dropTable(*f->database, QStringLiteral("pinned_items"));
        // A second page, built once the table is gone, so that its first read is the one that
        // fails. Its own stack is searched below because shown() looks at the page from init.
        auto* page = new PinnedPage(*f->pinning, *m_opener, m_window.get());
        auto* stack = page->findChild<QStackedLayout*>();
        QVERIFY(waitUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("pinnedError"); }));
        QStringList texts;
        for (QLabel* label : stack->currentWidget()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(PinnedPage::kErrorTitle));
    }

    void listsPinsNewestFirstAndFollowsThem()
    {
        f->addTreeItem(QStringLiteral("dir"), QStringLiteral("root"), true, QStringLiteral("Projets"));
        // The pin is given no name, so driveItem falls back to the id "dir". The row must still
        // read "Projets", which shows that the name comes from the tree.
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("dir"), true)));
        // Puts the pins one second apart, as pins made at the same instant would have no newest
        // one.
        f->clock.advanceSecs(1);
        // Not in the cached tree: listed under its id.
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("orphan-id"), false)));
        QVERIFY(waitUntil([&] { return rowNames() == QStringList { "orphan-id", "Projets" }; }));
        QCOMPARE(shown()->objectName(), QStringLiteral("pinnedList"));

        f->clock.advanceSecs(1);
        f->addTreeItem(QStringLiteral("new"), QStringLiteral("root"), false, QStringLiteral("Devis.pdf"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("new"), false, QStringLiteral("Devis.pdf"))));
        QVERIFY(waitUntil([&] { return rowNames() == QStringList { "Devis.pdf", "orphan-id", "Projets" }; }));
        // Lets the downloads queued by the pins end before cleanup takes the fixture apart.
        runTask(f->manager->drain());
    }

    // Only the folder's pin goes; what was downloaded for it stays.
    void removeUnpinsAndSaysSo()
    {
        f->addTreeItem(QStringLiteral("dir"), QStringLiteral("root"), true, QStringLiteral("Projets"));
        f->addTreeItem(QStringLiteral("inside"), QStringLiteral("dir"), false);
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("dir"), true, QStringLiteral("Projets"))));
        // The folder's content must be in the cache before the pin goes, or the last check of this
        // test would have no copy to find.
        runTask(f->manager->drain());
        QVERIFY(waitUntil([&] { return rows().size() == 1; }));

        auto* remove = rows().first()->findChild<QAbstractButton*>(QStringLiteral("removePinButton"));
        QTest::mouseClick(remove, Qt::LeftButton);

        // Compared without a wait, so the message has to appear during the click itself. The list
        // empties later and is waited for.
        QCOMPARE(toasts(), QStringList { "« Projets » disponible en ligne uniquement" });
        QVERIFY(waitUntil([&] { return shown()->objectName() == QStringLiteral("pinnedEmpty"); }));
        QVERIFY(runTask(f->manager->cachedPath(QStringLiteral("inside"))).has_value());
    }

    // A right click or the menu key on a row offers its actions, "Ouvrir" for a file only,
    // and the chosen one runs as the row's own would.
    void aRowsMenuOffersItsActions_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("said");
        const QString name = QStringLiteral("Notes.txt");
        QTest::newRow("file, right click, remove") << false << false << QStringList { "Ouvrir", "Retirer" } << "Retirer"
                                                   << PinnedPage::unpinnedText(name);
        // Opening ends in this message and not in a launch, because the test holds the download
        // back and there is no copy to open.
        QTest::newRow("file, menu key, open")
            << false << true << QStringList { "Ouvrir", "Retirer" } << "Ouvrir"
            << "\"Notes.txt\" n'est pas disponible localement — retournez sur le fichier pour le re-telecharger.";
        QTest::newRow("folder, menu key, remove") << true << true << QStringList { "Retirer" } << "Retirer"
                                                  << PinnedPage::unpinnedText(name);
        // An empty label to choose makes the test press Escape, and an empty message skips the
        // check for a toast.
        QTest::newRow("file, menu key, Escape") << false << true << QStringList { "Ouvrir", "Retirer" } << QString()
                                                << QString();
    }
    void aRowsMenuOffersItsActions()
    {
        QFETCH(bool, folder);
        QFETCH(bool, byKey);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        QFETCH(QString, said);
        // A widget has the focus only while its window is active, so without this the focus check
        // at the end could not pass.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Nothing arrives: no copy exists while the menu is used.
        f->service.on("GET", DownloadFixture::kContentRoute, FakeResponse::raw(200, "x", "text/plain").holdAfter(0));
        f->addTreeItem(QStringLiteral("it"), QStringLiteral("root"), folder, QStringLiteral("Notes.txt"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("it"), folder, QStringLiteral("Notes.txt"))));
        QVERIFY(waitUntil([&] { return rows().size() == 1; }));
        PinnedListRow* row = rows().first();
        const QPoint inside(40, row->height() / 2);
        // Both cases send the same point inside the row and differ only in the reason, which is
        // how Qt tells the menu key from a right click.
        QContextMenuEvent ask(byKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, inside,
            row->mapToGlobal(inside));
        QApplication::sendEvent(row, &ask);
        ActionMenuPopup* popup = nullptr;
        QStringList offered;
        // Each try starts over: the popup may not exist yet or may still be loading, and without
        // the clear, labels from an earlier try would be counted twice.
        QVERIFY(waitUntil([&] {
            offered.clear();
            popup = m_window->findChild<ActionMenuPopup*>();
            if (!popup || popup->isLoading())
                return false;
            for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                // isHidden looks at the entry's own flag, so an entry counts as offered even if
                // the popup is not on screen yet.
                if (!entry->isHidden())
                    offered << entry->text();
            }
            return !offered.isEmpty();
        }));
        QCOMPARE(offered, labels);
        if (chosen.isEmpty()) {
            QTest::keyClick(popup, Qt::Key_Escape);
        } else {
            for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                if (entry->text() == chosen)
                    entry->click();
            }
        }
        // Searched for again instead of using the popup pointer, which may dangle once the menu
        // has closed.
        QVERIFY(waitUntil([&] { return !m_window->findChild<ActionMenuPopup*>(); }));
        if (!said.isEmpty())
            QVERIFY(waitUntil([&] { return toasts() == QStringList { said }; }));
        if (chosen == u"Retirer") {
            QVERIFY(waitUntil([&] { return shown()->objectName() == QStringLiteral("pinnedEmpty"); }));
        } else {
            // The keys go on from the row the menu was opened on.
            QCOMPARE(rows().size(), 1);
            QVERIFY(waitUntil([&] { return rows().first()->hasFocus(); }));
        }
        // Holds for every row of the table: "Ouvrir" finds no copy, and "Retirer" and Escape open
        // nothing.
        QVERIFY(m_launched.isEmpty());
    }

    // A row takes the focus on a click too, so that the keys after it act on that row;
    // only a focus the keys brought is ringed. A double click opens once.
    void aRowTakesTheFocusAndRingsOnlyForTheKeys_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void aRowTakesTheFocusAndRingsOnlyForTheKeys()
    {
        QFETCH(bool, folder);
        // Content is held back so that no copy lands while the clicks are counted. The test looks
        // at the row's signal and focus, not at what gets opened.
        f->service.on("GET", DownloadFixture::kContentRoute, FakeResponse::raw(200, "x", "text/plain").holdAfter(0));
        f->addTreeItem(QStringLiteral("it"), QStringLiteral("root"), folder, QStringLiteral("Notes"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("it"), folder, QStringLiteral("Notes"))));
        QVERIFY(waitUntil([&] { return rows().size() == 1; }));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        PinnedListRow* row = rows().first();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        QVERIFY(row->hasFocus());
        QVERIFY(!row->showsFocusRing());
        // A double click opens a file once, as a click does; a folder not at all.
        QSignalSpy opened(row, &PinnedListRow::openRequested);
        // The events a double click brings, as the window system sends them: a click, then
        // the second press as a double click and its release.
        const QPointF at(40, row->height() / 2);
        const auto send = [row, at](QEvent::Type type) {
            // Qt reports the buttons still down after the event, so a release carries none while a
            // press or double click carries the left one.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, row->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(row, &event);
        };
        // The click that took the focus came before the spy was made and is not counted. Two
        // releases reach the row here, yet a file must have asked to open once, so the release
        // that follows the double click must not count.
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                 QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease })
            send(type);
        QCOMPARE(opened.count(), folder ? 0 : 1);
        // A later click opens again.
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // For a file the count goes from 1 to 2, so the double click silences its own release and
        // not the next click. A folder stays at 0.
        QCOMPARE(opened.count(), folder ? 0 : 2);
        // The focus is dropped first so that taking it again is a real change, whose Tab reason
        // reaches the row.
        row->clearFocus();
        row->setFocus(Qt::TabFocusReason);
        QVERIFY(row->showsFocusRing());
    }

    // A tap opens the cached copy, and what the user then saves in it is queued for the
    // service like an edit of a copy opened from the browser.
    void openingAFileUsesItsLocalCopyAndWritesBack()
    {
        f->addTreeItem(QStringLiteral("ready"), QStringLiteral("root"), false, QStringLiteral("Prêt.txt"));
        // Downloaded before the route below is replaced by one that holds its answer, otherwise
        // this copy would never arrive either.
        f->download(QStringLiteral("ready"), QStringLiteral("Prêt.txt"));
        // Pinned while its download is held by the service: no copy yet.
        f->service.on("GET", DownloadFixture::kContentRoute, FakeResponse::raw(200, "x", "text/plain").holdAfter(0));
        f->addTreeItem(QStringLiteral("pending"), QStringLiteral("root"), false, QStringLiteral("Lent.bin"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("ready"), false, QStringLiteral("Prêt.txt"))));
        runTask(
            f->pinning->pin(PinningFixture::driveItem(QStringLiteral("pending"), false, QStringLiteral("Lent.bin"))));
        QVERIFY(waitUntil([&] { return rows().size() == 2; }));

        for (PinnedListRow* row : rows())
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));

        // The rows are clicked in whatever order they are listed, and the two openings may end in
        // either order, so both the launch and the toast are awaited.
        QVERIFY(waitUntil([&] { return !m_launched.isEmpty() && !toasts().isEmpty(); }));
        // The cache names a copy by id, two underscores and name: "ready" and "Prêt.txt" give
        // "ready__Prêt.txt".
        const QString copy = f->cacheFolder() + QStringLiteral("/ready__Prêt.txt");
        QCOMPARE(m_launched, QStringList { copy });
        QCOMPARE(toasts(),
            QStringList {
                "\"Lent.bin\" n'est pas disponible localement — retournez sur le fichier pour le re-telecharger." });

        // The result is the number of edits queued: 0 while the copy is as it was downloaded, even
        // though it has been opened, and 1 once its content has changed.
        QCOMPARE(runTask(m_tracker->captureEdits()), 0);
        QVERIFY(writeFile(copy, "modifié depuis l'écran hors ligne"));
        QCOMPARE(runTask(m_tracker->captureEdits()), 1);
        const std::vector<SyncJournalTable::Row> outbox = runTask(f->journal->all());
        QCOMPARE(outbox.size(), size_t(1));
        QCOMPARE(outbox.front().opType, CacheWriteBackTracker::kUpdateContent);
        QCOMPARE(outbox.front().itemId, std::optional<QString>(QStringLiteral("ready")));
        // The payload is JSON, and its localPath must name the very file that was launched, since
        // that is where the user's changes are.
        const QJsonObject payload = QJsonDocument::fromJson(outbox.front().payload.toUtf8()).object();
        QCOMPARE(payload.value(QStringLiteral("localPath")).toString(), copy);
    }

    // A copy kept while the file was clean is not handed over once the service has found
    // it infected or blocked it. The service's answer decides and is kept; without one,
    // the tree's last known state does, as the item's state does in the browser.
    void aCondemnedCopyNeverOpens_data()
    {
        // The kept columns are the state written to the tree before the click, and the service
        // columns are what a request made by the click would be told.
        QTest::addColumn<ScanStatus>("keptScan");
        QTest::addColumn<DlpStatus>("keptDlp");
        QTest::addColumn<bool>("connected"); // without a connection the service is not asked
        QTest::addColumn<QString>("serviceScan"); // empty: the connection is cut
        QTest::addColumn<QString>("serviceDlp");
        QTest::addColumn<bool>("opens");
        const QString cut;
        const QString clean = QStringLiteral("CLEAN");
        QTest::newRow("known infected, no answer")
            << ScanStatus::Infected << DlpStatus::Clean << true << cut << cut << false;
        QTest::newRow("known blocked, no answer")
            << ScanStatus::Clean << DlpStatus::Blocked << true << cut << cut << false;
        QTest::newRow("known clean, no answer") << ScanStatus::Clean << DlpStatus::Clean << true << cut << cut << true;
        // The service would answer clean here, yet the copy must stay closed. This proves that
        // without a connection the kept state decides alone.
        QTest::newRow("known infected, no network")
            << ScanStatus::Infected << DlpStatus::Clean << false << clean << clean << false;
        QTest::newRow("known clean, no network")
            << ScanStatus::Clean << DlpStatus::Clean << false << cut << cut << true;
        QTest::newRow("infected since") << ScanStatus::Clean << DlpStatus::Clean << true << QStringLiteral("INFECTED")
                                        << clean << false;
        QTest::newRow("blocked since") << ScanStatus::Clean << DlpStatus::Clean << true << clean
                                       << QStringLiteral("BLOCKED") << false;
        // The reverse of the two rows above: a new clean answer outweighs the infected state kept
        // in the tree.
        QTest::newRow("cleared since") << ScanStatus::Infected << DlpStatus::Clean << true << clean << clean << true;
    }
    void aCondemnedCopyNeverOpens()
    {
        QFETCH(ScanStatus, keptScan);
        QFETCH(DlpStatus, keptDlp);
        QFETCH(bool, connected);
        QFETCH(QString, serviceScan);
        QFETCH(QString, serviceDlp);
        QFETCH(bool, opens);
        const QString id = QStringLiteral("report");
        const QString name = QStringLiteral("Rapport.txt");
        // Built by hand and stored through the tree, because the fixture's addTreeItem takes no
        // scan or DLP status.
        DriveItem item = PinningFixture::driveItem(id, false, name);
        item.parentId = QStringLiteral("root");
        item.createdAt = item.updatedAt = f->clock.nowUtc();
        item.scanStatus = keptScan;
        item.dlpStatus = keptDlp;
        runTask(m_tree->upsertItem(item));
        runTask(f->pinning->pin(item));
        // Waits for the pin's own download too: the copy is there before the click.
        f->download(id, name);
        QVERIFY(waitUntil([&] { return rows().size() == 1; }));
        const QString itemRoute = QStringLiteral("/api/v1/drives/:d/items/:i");
        // Set only once the copy and the row are there, so that the connection and the answer
        // below bear on the click alone.
        m_reachability->setConnected(connected);
        // An empty status drops the connection: the request goes out and gets no answer. With
        // connected false, no request goes out at all.
        if (serviceScan.isEmpty()) {
            f->service.on("GET", itemRoute, FakeResponse::dropConnection());
        } else {
            QJsonObject current { { "id", id }, { "driveId", "d1" }, { "name", name }, { "type", "FILE" },
                { "parentId", "root" }, { "sizeBytes", 4 }, { "createdAt", "2024-01-01T00:00:00Z" },
                { "updatedAt", "2024-01-02T00:00:00Z" }, { "scanStatus", serviceScan }, { "dlpStatus", serviceDlp } };
            f->service.on("GET", itemRoute, FakeResponse::data(current));
        }

        PinnedListRow* row = rows().constFirst();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));

        if (opens) {
            // Waits for either outcome, so a wrong refusal fails on its toast text at once instead
            // of running into the time limit.
            QVERIFY(waitUntil([&] { return !m_launched.isEmpty() || !toasts().isEmpty(); }));
            QCOMPARE(toasts(), QStringList {});
            QCOMPARE(m_launched, QStringList { f->cacheFolder() + QStringLiteral("/report__Rapport.txt") });
        } else {
            QVERIFY(waitUntil([&] { return !toasts().isEmpty(); }));
            QCOMPARE(toasts(), QStringList { FileOpener::kBlockedText });
            QVERIFY(m_launched.isEmpty());
        }
        // The route must have been asked exactly when there was a connection. A request whose
        // connection was dropped counts as asked.
        QCOMPARE(f->service.requestsTo("GET", itemRoute).isEmpty(), !connected);
        // What the service said is what the next opening without it will go by.
        if (connected && !serviceScan.isEmpty()) {
            // Reads the state back from the tree. For "infected since" it went from clean to
            // blocked, for "cleared since" from infected to not blocked, so in both cases the kept
            // state has to agree with what the click did.
            const std::optional<DriveItem> kept = runTask(m_tree->cachedItem(id));
            QVERIFY(kept);
            QCOMPARE(FileOpener::isBlockedBySecurityScan(*kept), !opens);
        }
    }

    // When the last known state cannot be read, the copy stays where it is.
    void anUnreadableStateKeepsTheCopyClosed()
    {
        const QString id = QStringLiteral("report");
        f->addTreeItem(id, QStringLiteral("root"), false, QStringLiteral("Rapport.txt"));
        f->download(id, QStringLiteral("Rapport.txt"));
        // Proves that the copy exists before the table goes, so the refusal below cannot be for
        // want of a copy.
        QVERIFY(runTask(f->manager->cachedPath(id)).has_value());
        dropTable(*f->database, QStringLiteral("drive_items"));

        // Calls the opener directly, as this case needs neither a pin nor a row.
        m_opener->openCachedById(m_window.get(), QStringLiteral("Rapport.txt"), id);

        QVERIFY(waitUntil([&] { return !toasts().isEmpty(); }));
        QCOMPARE(toasts(), QStringList { FileOpener::unknownSafetyText(QStringLiteral("Rapport.txt")) });
        QVERIFY(m_launched.isEmpty());
    }
};

KORVANE_TEST(PinnedPageTest)

#include "pinned_page_test.moc"

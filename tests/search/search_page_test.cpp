/*
 * Drives a real SearchPage with typed text, clicks and keys, and checks the requests it sends, the
 * rows it shows and the callbacks it makes. PageFixture builds the page with two loopback services
 * behind it, one for the drives and one for searches and rights, and its callbacks write into
 * plain members the tests read. A test sets its routes on the search service, types a query, fires
 * the debounce, waits for the running count of answers and then looks at the widgets. The routes
 * have to be set before the debounce is fired, since that is what lets the search go out.
 */
#include "drives/drives_fixture.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/search/presentation/search_page.h"
#include "search_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace korvane::test {

namespace {

// Stands in for a dialog: it notes which one was asked for and on which item, then finishes at
// once with false. The entry is taken by value because a coroutine must not keep a reference to a
// caller's temporary.
QCoro::Task<bool> noteDialog(QStringList* done, QString entry)
{
    done->append(entry);
    co_return false;
}

// A file opened until the test says it is done with (the reader closed, the
// application started).
QCoro::Task<> openUntil(QList<DriveItem>* opened, DriveItem item, QTimer* done)
{
    // Noted before the first suspension, and a QCoro task starts running when called, so the list
    // has grown by the time the call returns.
    opened->append(std::move(item));
    co_await qCoro(done, &QTimer::timeout);
}

} // namespace

// The search page on real widgets over the real holder and data source, against the
// loopback fake; the debounce is fired by hand.
class SearchPageTest : public QObject {
    Q_OBJECT

    struct PageFixture {
        // The page is declared last and so destroyed first, while the clock, the services and the
        // lists its callbacks write to still exist.
        SearchFixture search;
        DrivesFixture drives;
        // The timer of the cubit the page gets from makeSearch, not the one in search.debounce. It
        // is null until makeSearch has run.
        ManualDebounce* debounce = nullptr;
        QList<DriveItem> openedFiles;
        QTimer fileDone;
        int closes = 0;
        QStringList secondaryDone;
        PermissionCacheService permissions { search.clock };
        std::unique_ptr<SearchPage> page;

        bool start()
        {
            // Two separate services: this one answers for the drive itself, while the hits and the
            // rights come through search.client from search.service.
            if (!search.started || !drives.start())
                return false;
            drives.service.on("GET", "/api/v1/drives/d1", FakeResponse::data(driveJson("d1", "PERSONAL")));
            // The drive is selected before the page is built, so the page finds d1 active and its
            // first search goes to /api/v1/drives/d1/search.
            runTask(drives.cubit->select(QStringLiteral("d1")));
            page = std::make_unique<SearchPage>(SearchPageDependencies {
                .activeDrive = *drives.cubit,
                .makeSearch = [this] {
                    auto timer = std::make_unique<ManualDebounce>();
                    // The pointer is taken before the timer is moved into the cubit; afterwards
                    // the local one is empty.
                    debounce = timer.get();
                    return std::make_unique<SearchCubit>(*search.remote, search.deletions, std::move(timer));
                },
                .clock = search.clock,
                .openFile = [this](QWidget*, DriveItem item) { return openUntil(&openedFiles, std::move(item), &fileDone); },
                .close = [this] { ++closes; },
                .secondary = SecondaryItemActions {
                    .details = DetailsDialogContext {},
                    .shareItem = [this](QWidget*, DriveItem item) { return noteDialog(&secondaryDone, "share:" + item.id); },
                    .openLinkSettings
                    = [this](QWidget*, DriveItem item) { return noteDialog(&secondaryDone, "link:" + item.id); },
                    .starItem = {},
                },
                .makeItemPermission
                = [this] { return std::make_unique<ItemPermissionCubit>(*search.client, permissions, search.clock); },
            });
            // One start resumes openUntil once; a repeating timer would go on firing after the
            // file is done with.
            fileDone.setSingleShot(true);
            // The long query test compares the page's width with this 900, so both have to change
            // together.
            page->resize(900, 700);
            page->show();
            return true;
        }
        void type(const QString& text)
        {
            // Setting the text only arms the search; firing the debounce lets it go out without
            // waiting for real time. Needs start() first, as both the page and the timer are null
            // before it.
            page->findChild<QLineEdit*>()->setText(text);
            debounce->fire();
        }
        // The count is a total since the fixture was built, so a test with several searches asks
        // for 1, then 2, then 3. The match is exact: if one search too many has already been
        // answered, the wait for the lower number fails.
        bool answered(int count) { return waitUntil([&] { return search.remote->answered == count; }); }
        // Index 0 is the open drive and index 1 the global search, by their order in the scope
        // menu.
        void chooseScope(int index) { page->findChild<QToolButton*>("searchScope")->menu()->actions().at(index)->trigger(); }
        QToolButton* chipNamed(const QString& text) const
        {
            for (QToolButton* chip : page->findChildren<QToolButton*>()) {
                // isVisibleTo also rules out a chip whose parent row is hidden, so a chip that
                // exists in a hidden filter row is not returned.
                if (chip->text() == text && chip->isVisibleTo(page.get()))
                    return chip;
            }
            return nullptr;
        }
        // The hit rows, in display order, as their names.
        QStringList hitNames() const
        {
            QStringList names;
            // Each list view has its own model, so the names are gathered view by view, with row
            // numbers starting again at 0.
            for (QListView* rows : page->findChildren<QListView*>("searchHitRows")) {
                for (int row = 0; row < rows->model()->rowCount(); ++row)
                    names << rows->model()->index(row, 0).data().toString();
            }
            return names;
        }
        // Presses a hit's row with a button.
        void pressHit(const QString& name, Qt::MouseButton button = Qt::LeftButton)
        {
            for (QListView* rows : page->findChildren<QListView*>("searchHitRows")) {
                for (int row = 0; row < rows->model()->rowCount(); ++row) {
                    const QModelIndex index = rows->model()->index(row, 0);
                    if (index.data().toString() != name)
                        continue;
                    // visualRect gives viewport coordinates, which is why the events below go to
                    // the viewport and not to the view.
                    const QPoint at = rows->visualRect(index).center();
                    // A left button gets a press and a release, any other only the press, which is
                    // enough for the hit's menu to open.
                    if (button == Qt::LeftButton)
                        QTest::mouseClick(rows->viewport(), button, {}, at);
                    else
                        QTest::mousePress(rows->viewport(), button, {}, at);
                    // The first row with the name wins, so the hits of one test need different
                    // names.
                    return;
                }
            }
            // QFAIL marks the test as failed but returns from this helper only; the caller goes on
            // to its next line.
            QFAIL("no such hit");
        }
        QStringList headers() const
        {
            QStringList texts;
            for (QLabel* label : page->findChildren<QLabel*>("searchGroupHeader"))
                texts << label->text();
            return texts;
        }
    };

private Q_SLOTS:
    // Follows one page through four searches: the open drive, everywhere, everywhere with the
    // image filter, and everywhere again after a detour to the open drive.
    void scopeShowsTheFiltersAndSearchesAgain()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.answerWithQuery();
        f.type(QStringLiteral("ab"));
        QVERIFY(f.answered(1));
        QCOMPARE(f.search.service.lastRequest().path, QStringLiteral("/api/v1/drives/d1/search"));
        QVERIFY(!f.page->findChild<QWidget*>("searchFilters")->isVisible());

        f.chooseScope(1);
        QVERIFY(f.page->findChild<QWidget*>("searchFilters")->isVisible());
        // The new scope's search waits behind the same debounce as typing, so it has to be fired
        // again without any new text.
        f.debounce->fire();
        QVERIFY(f.answered(2));
        QCOMPARE(f.search.service.lastRequest().path, QStringLiteral("/api/v1/search"));

        // The chips are waited for, because the answer is counted before it has reached the page.
        QVERIFY(waitUntil([&] { return f.chipNamed("Images"); }));
        f.chipNamed("Images")->click();
        f.debounce->fire();
        QVERIFY(f.answered(3));
        QCOMPARE(f.search.service.lastRequest().queryItem("type"), QStringLiteral("image/"));

        // Back to the open drive: the row goes, the filters stay for the next global search.
        f.chooseScope(0);
        // The debounce is not fired while the open drive is chosen, so no search goes out for it
        // and the next answer is number 4, not 5.
        QVERIFY(!f.page->findChild<QWidget*>("searchFilters")->isVisible());
        f.chooseScope(1);
        f.debounce->fire();
        QVERIFY(f.answered(4));
        QCOMPARE(f.search.service.lastRequest().queryItem("type"), QStringLiteral("image/"));
    }

    void globalHitsAreGrouped()
    {
        PageFixture f;
        QVERIFY(f.start());
        // The folder is put between the two images on purpose. Grouping has to move it to the
        // front, while photo.png and b.jpg share one group and keep the order of the answer.
        f.search.service.on("GET", "/api/v1/search",
            FakeResponse::data(QJsonArray { searchItem("photo.png", "FILE", "image/png"), searchItem("Projets", "FOLDER", {}),
                searchItem("b.jpg", "FILE", "image/jpeg") }));
        // Chosen before typing, so a single firing covers both changes and only one answer is
        // counted.
        f.chooseScope(1);
        f.type(QStringLiteral("pro"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return !f.headers().isEmpty(); }));
        QCOMPARE(f.headers(), QStringList({ "Dossiers (1)", "Images (2)" }));
        QCOMPARE(f.hitNames(), QStringList({ "Projets", "photo.png", "b.jpg" }));
        // The browser's rows, with the owner and size columns.
        for (FileListTile* tile : f.page->findChildren<FileListTile*>()) {
            QVERIFY(tile->layout().table);
            QVERIFY(tile->layout().showOwnerColumn && tile->layout().showSizeColumn);
        }
    }

    // A folder hit only closes the page; a file hit opens the file and closes the page
    // once done with it, unless the page has left the screen meanwhile.
    void openingAHitClosesThePage_data()
    {
        // The last two columns are the expected number of opened files and of close calls, both
        // checked exactly.
        QTest::addColumn<QString>("hit");
        QTest::addColumn<bool>("leftMeanwhile");
        QTest::addColumn<int>("filesOpened");
        QTest::addColumn<int>("closes");
        QTest::newRow("folder") << "Projets" << false << 0 << 1;
        QTest::newRow("file, page still shown") << "photo.png" << false << 1 << 1;
        QTest::newRow("file, page left meanwhile") << "photo.png" << true << 1 << 0;
    }
    void openingAHitClosesThePage()
    {
        QFETCH(QString, hit);
        QFETCH(bool, leftMeanwhile);
        QFETCH(int, filesOpened);
        QFETCH(int, closes);
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search",
            FakeResponse::data(QJsonArray { searchItem("Projets", "FOLDER", {}), searchItem("photo.png", "FILE", "image/png") }));
        f.type(QStringLiteral("ph"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return f.hitNames().size() == 2; }));
        f.pressHit(hit);
        // Checked without waiting: the click itself has to start the opening, and openUntil notes
        // the item straight away.
        QCOMPARE(f.openedFiles.size(), filesOpened);
        if (filesOpened > 0) {
            // Not before the file is done with.
            QTest::qWait(50);
            QCOMPARE(f.closes, 0);
            if (leftMeanwhile)
                f.page->hide();
            // A zero timeout fires on the next pass of the event loop, which resumes openUntil and
            // lets the page go on to its close.
            f.fileDone.start(0);
        }
        // When no close is expected this is true at once, since 0 equals 0. The pause and the
        // second comparison are what would catch a late or a repeated close.
        QVERIFY(waitUntil([&] { return f.closes == closes; }));
        QTest::qWait(50);
        QCOMPARE(f.closes, closes);
    }

    // A right click on a hit opens its menu: "Ouvrir" for files, the rest handed to the
    // shared secondary actions, the sharing entries only with the manage right.
    void hitMenuFollowsTheRight_data()
    {
        // The effect column is the one record the chosen entry must leave: "share:" and "link:"
        // come from the noted dialogs, "open:" is put together below from the opened files.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("effect");
        QTest::newRow("file, manage")
            << "FILE" << "MANAGE"
            << QStringList { "Ouvrir", "Afficher les détails", "Lien public", "Partager…" } << "Lien public"
            << "link:hit";
        QTest::newRow("file, view") << "FILE" << "READ" << QStringList { "Ouvrir", "Afficher les détails" }
                                    << "Ouvrir" << "open:hit";
        QTest::newRow("folder, manage") << "FOLDER" << "MANAGE"
                                        << QStringList { "Afficher les détails", "Lien public", "Partager…" }
                                        << "Partager…" << "share:hit";
    }
    void hitMenuFollowsTheRight()
    {
        QFETCH(QString, type);
        QFETCH(QString, permission);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        QFETCH(QString, effect);
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search",
            FakeResponse::data(QJsonArray { searchItem("hit", type, type == "FILE" ? "text/plain" : QString()) }));
        // Served by the search service, because makeItemPermission builds its cubit on
        // search.client. The menu stays in its loading state until the right is known.
        f.search.service.on("GET", "/api/v1/drives/d1/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", permission } }));
        f.type(QStringLiteral("hit"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return f.hitNames() == QStringList { "hit" }; }));
        f.pressHit(QStringLiteral("hit"), Qt::RightButton);
        ActionMenuPopup* popup = nullptr;
        QStringList shown;
        // The popup is looked up afresh and the list cleared on every poll, so labels from an
        // earlier, unfinished state never mix with the final ones.
        QVERIFY(waitUntil([&] {
            shown.clear();
            popup = f.page->window()->findChild<ActionMenuPopup*>();
            if (!popup || popup->isLoading())
                return false;
            for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                // isHidden asks for the entry's own flag, so entries withheld for lack of the
                // right drop out whatever the state of the popup around them.
                if (!entry->isHidden())
                    shown << entry->text();
            }
            return !shown.isEmpty();
        }));
        QCOMPARE(shown, labels);
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == chosen)
                entry->click();
        }
        QVERIFY(waitUntil([&] {
            QStringList done = f.secondaryDone;
            for (const DriveItem& item : f.openedFiles)
                done << "open:" + item.id;
            // Both kinds of record are compared as one list, so an entry that does its own work
            // and something else besides fails too.
            return done == QStringList { effect };
        }));
    }

    // A hit opens on the first click of a double click; the second one, landing on what
    // took the hit's place (the browser's rows, a viewer), is dropped; a click after that
    // goes through.
    void secondClickOfADoubleClickStaysBehind()
    {
        // Counts whatever reaches it. Both handlers are overridden because the second click of a
        // double click can arrive as either event, and each has to show up in the count.
        struct PressProbe : QWidget {
            using QWidget::QWidget;
            int presses = 0;
            void mousePressEvent(QMouseEvent*) override { ++presses; }
            void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
        };
        PageFixture f;
        QVERIFY(f.start());
        PressProbe* behind = nullptr;
        f.search.service.on("GET", "/api/v1/drives/:d/search",
            FakeResponse::data(QJsonArray { searchItem("Projets", "FOLDER", {}) }));
        f.type(QStringLiteral("pro"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return f.hitNames() == QStringList { "Projets" }; }));
        QListView* rows = f.page->findChild<QListView*>("searchHitRows");
        const QPoint at = rows->visualRect(rows->model()->index(0, 0)).center();
        // Press and release are sent apart, so the folder's close is known to have come with this
        // first click, before anything else is sent.
        QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.closes, 1);
        // What opened now lies where the hit was.
        behind = new PressProbe(f.page.get());
        behind->setGeometry(f.page->rect());
        behind->show();
        behind->raise();
        // The same point on the screen, taken from the viewport's coordinates into the probe's.
        const QPoint there = behind->mapFromGlobal(rows->viewport()->mapToGlobal(at));
        QTest::mousePress(behind, Qt::LeftButton, {}, there);
        // QTest sent a plain press above; this adds the double click event by hand, so both forms
        // of the second click have to be dropped.
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(there), QPointF(behind->mapToGlobal(there)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(behind, &second);
        QTest::mouseRelease(behind, Qt::LeftButton, {}, there);
        QCOMPARE(behind->presses, 0);
        // Past the double click interval a press is a new click. With an interval of 400 ms this
        // waits 450, the extra 50 keeping clear of the limit.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(behind, Qt::LeftButton, {}, there);
        QCOMPARE(behind->presses, 1);
    }

    void menuKeyOpensTheHitsMenu_data()
    {
        // Key and modifiers travel as plain ints and are cast back to their Qt types where the key
        // is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Maj+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeyOpensTheHitsMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        PageFixture f;
        QVERIFY(f.start());
        // Two hits, so that the menu can be shown to belong to the current row and not simply to
        // the first one.
        f.search.service.on("GET", "/api/v1/drives/:d/search",
            FakeResponse::data(QJsonArray { searchItem("a.txt", "FILE", "text/plain"), searchItem("b.txt", "FILE", "text/plain") }));
        f.search.service.on("GET", "/api/v1/drives/d1/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", "READ" } }));
        f.type(QStringLiteral("txt"));
        QVERIFY(f.answered(1));
        QVERIFY(waitUntil([&] { return f.hitNames().size() == 2; }));
        QListView* rows = f.page->findChild<QListView*>("searchHitRows");
        rows->setFocus();
        // The first Down makes row 0 current and the second moves on to row 1, which is b.txt.
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), 1);
        // No mouse position is involved, so the page has to take the hit from the view's current
        // index.
        QTest::keyClick(rows, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        ActionMenuPopup* popup = nullptr;
        QVERIFY(waitUntil([&] {
            popup = f.page->window()->findChild<ActionMenuPopup*>();
            return popup && !popup->isLoading();
        }));
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == QStringLiteral("Ouvrir"))
                entry->click();
        }
        QVERIFY(waitUntil([&] { return f.openedFiles.size() == 1; }));
        QCOMPARE(f.openedFiles.first().id, QStringLiteral("b.txt"));
    }

    void noHitNamesTheQuery()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        // The query looks like markup on purpose. A QLabel left on automatic format would read it
        // as rich text and show a bold zz without the tags.
        f.type(QStringLiteral("<b>zz</b>"));
        QVERIFY(f.answered(1));
        QStringList texts;
        for (QLabel* label : f.page->findChild<QWidget*>("searchNoResult")->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("pour \"<b>zz</b>\"")), qPrintable(texts.join('|')));
        for (QLabel* label : f.page->findChild<QWidget*>("searchNoResult")->findChildren<QLabel*>()) {
            // Labels without text are left out, as their format shows nothing to the user.
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    // A query of ten thousand characters without a blank is named without widening the
    // page past its window, and the line that names it is read whole: cut inside its
    // quotes, not clipped at both ends.
    void aLongQueryWithoutHitKeepsThePageWidth()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.search.service.on("GET", "/api/v1/drives/:d/search", FakeResponse::data(QJsonArray {}));
        f.type(QString(10'000, QLatin1Char('x')));
        QVERIFY(f.answered(1));
        QVERIFY(f.page->findChild<QWidget*>("searchNoResult")->isVisibleTo(f.page.get()));
        // A window's layout does not let it get narrower than its minimum, so one unbroken label
        // could push the page wider. The hint is checked as well as the actual width, in case the
        // resize has not happened yet.
        QVERIFY2(f.page->minimumSizeHint().width() <= 900, qPrintable(QString::number(f.page->minimumSizeHint().width())));
        QCOMPARE(f.page->width(), 900);
        QLabel* naming = nullptr;
        for (QLabel* label : f.page->findChild<QWidget*>("searchNoResult")->findChildren<QLabel*>()) {
            // The line is found by its opening words; the closing quote checked next shows that
            // the shortening happened between the quotes and not at the end of the line.
            if (label->text().startsWith(QStringLiteral("pour \"")))
                naming = label;
        }
        QVERIFY(naming);
        QVERIFY(naming->text().endsWith(QStringLiteral("\"")));
        const QRect room = naming->contentsRect();
        // Lays the text out again in the label's own area with its alignment and word wrap. The
        // rectangle grows beyond the area when the text does not fit, so comparing both sizes
        // shows any clipping.
        const QRect needed = naming->fontMetrics().boundingRect(room, int(naming->alignment()) | Qt::TextWordWrap, naming->text());
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
            qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
    }
};

// The class declares Q_OBJECT in a source file, so its .moc has to be included after it, at the
// end.
KORVANE_TEST(SearchPageTest)

} // namespace korvane::test

#include "search_page_test.moc"

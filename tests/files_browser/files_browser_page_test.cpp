/*
 * Drives the files browser page with simulated clicks and keys and checks the resulting rows,
 * selection, focus and layout. Answers come from a fake drive tree and fake HTTP routes owned by a
 * PageFixture, which is rebuilt for each test and data row. A typical test picks the drive, shows
 * the page, waits for the root listing, acts on it, then looks widgets up by type or object name.
 * Loads finish later, so their effects are awaited with waitUntil, while sorting, filtering and
 * selecting are mostly compared straight after the input. Row numbers in the tests are positions
 * in the expected root listing.
 */
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/skeleton_file_grid.h"
#include "design_system/feedback/skeleton_file_list.h"
#include "design_system/support/motion.h"
#include "error_views/app_error_state_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/presentation/breadcrumbs_bar.h"
#include "features/files/presentation/drive_selector.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/data/preview_remote_datasource.h"
#include "l10n/keyboard_intents.h"
#include "page_fixture.h"
#include "support/fake_previews.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <algorithm>

using namespace korvane;
using namespace korvane::test;

namespace {

// The order is part of the expectation: rows 0 to 3 are the folders, rows 4 to 12 the files by
// name regardless of case, so "sauvegarde.tar.gz" stands between "Rapport annuel.pdf" and
// "Teaser.mp4". The click scripts use these positions as row numbers, so inserting a name shifts
// what they refer to. The markup in "<b>notes</b>.txt" must come through as plain characters.
const QStringList kRootNames { "Archives vides", "Documents", "Photos de vacances", "Projets 2026", "<b>notes</b>.txt",
    "Budget prévisionnel 2026.xlsx",
    "Compte rendu de la réunion du comité de pilotage du 12 novembre avec les équipes.docx", "Contrat cadre signé.pdf",
    "Plage.jpg", "Présentation client.pptx", "Rapport annuel.pdf", "sauvegarde.tar.gz", "Teaser.mp4" };

// Sends a real mouse click to the list's viewport, the widget whose coordinates visualRect uses.
// It aims a quarter of the width right of the centre, so a row 1000 px wide is hit near x = 750.
// The row must exist and be scrolled into view: a row of -1 makes an invalid index with an empty
// rectangle, and the click then stands for no particular row.
void clickRow(QListView* rows, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect rect = rows->visualRect(rows->model()->index(row, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, modifiers, rect.center() + QPoint(rect.width() / 4, 0));
}

// With nothing selected, a plain click opens its row.
void openRow(QListView* rows, int row)
{
    clickRow(rows, row);
}

// Finds a row by its display text, compared exactly, and returns the first match. Tests look rows
// up again after a sort or a reload, since the position found earlier may then belong to another
// item.
int rowNamed(QListView* rows, const QString& name)
{
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        if (rows->model()->index(row, 0).data().toString() == name)
            return row;
    }
    // Callers pass the result on without testing it, so a misspelt name shows up as a click or an
    // index on no valid row.
    return -1;
}

} // namespace

// The fixture is the one member the tests share, and it holds the fake services, the drive tree,
// the preferences and the page. Nothing a test adds to the tree or changes in a route reaches the
// next one, because init() makes a new fixture and cleanup() drops it.
class FilesBrowserPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;

    // Compares the whole list, names and order together, so it succeeds on the untouched root
    // sorted by name with no filter. A test that adds files to the root has to wait on something
    // else, such as one name being present.
    bool waitForRoot()
    {
        return waitUntil([&] { return f->shownNames() == kRootNames; });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so rows never inherit a selection, a sort or a history.
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }
    // Qt Test runs this after a failed check too, which returns from the test early, so the page
    // and its services are gone before the next init().
    void cleanup() { f.reset(); }

    // Folders first, then files by name; every name exactly as the service sent it.
    void showsTheActiveDrivesRoot()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        // The bar's title is the search field: no drive name, no refresh button of its own.
        QVERIFY(!page.findChild<QLabel*>("driveTitle"));
        QVERIFY(!page.findChild<QWidget*>("refreshButton"));
        // The page carries the drive's name for screen readers although no label on it shows that
        // name.
        QCOMPARE(page.accessibleName(), QStringLiteral("Mon drive"));
        QVERIFY(page.findChild<QWidget*>("rootHeader")->isVisible());
        QVERIFY(!page.findChild<QWidget*>("folderHeader")->isVisible());
        // The accessible text puts the kind before the name. Row 0 is a folder and "Plage.jpg" a
        // file, so both words are covered.
        QCOMPARE(f->rows()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Dossier, Archives vides"));
        QCOMPARE(f->rows()->model()->index(rowNamed(f->rows(), "Plage.jpg"), 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Fichier, Plage.jpg"));
    }

    // Walks one history through its ways of moving: a click, Alt with the arrows, the mouse's back
    // button, a crumb and the parent key. Each step waits for the listing it leads to before the
    // next one, as a key sent during a load would act on another place in the history.
    void opensFoldersWithHeaderAndCrumbs()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        openRow(f->rows(), rowNamed(f->rows(), "Documents"));
        QVERIFY(waitUntil([&] {
            return f->shownNames() == QStringList { "Contrats", "Facture 2026-031.pdf", "Lettre de mission.docx" };
        }));
        QVERIFY(page.findChild<QWidget*>("folderHeader")->isVisible());
        QCOMPARE(page.findChild<QLabel*>("folderTitle")->text(), QStringLiteral("Documents"));
        // A QLabel left to itself guesses the format and would render a folder named with tags as
        // rich text. Plain text keeps the name as the service sent it.
        QCOMPARE(page.findChild<QLabel*>("folderTitle")->textFormat(), Qt::PlainText);
        // Two crumbs: the root and "Documents".
        QCOMPARE(page.findChild<BreadcrumbsBar*>()->crumbs().size(), 2);
        QVERIFY(page.findChild<QWidget*>("filesSectionHeader")->isVisible());
        // One folder has been opened and nothing undone, so there is a place to go back to and
        // none to go forward to.
        QVERIFY(page.findChild<QWidget*>("historyBack")->isEnabled());
        QVERIFY(!page.findChild<QWidget*>("historyForward")->isEnabled());

        // Alt+Left goes back, Alt+Right forward, the crumb of the root goes home.
        QTest::keyClick(&page, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitForRoot());
        QTest::keyClick(&page, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return f->shownNames().contains("Contrats"); }));
        // The mouse's back button too, pressed over a row: back, no row chosen.
        const QRect firstRow = f->rows()->visualRect(f->rows()->model()->index(0, 0));
        QTest::mouseClick(f->rows()->viewport(), Qt::BackButton, {}, firstRow.center());
        QVERIFY(waitForRoot());
        // The press landed on the first row of "Documents". A list that treated it as an ordinary
        // click would have opened or selected that row.
        QCOMPARE(page.selection().count(), 0);
        // Going back with the mouse leaves the same forward step as Alt+Left does, so Alt+Right
        // returns to "Documents".
        QTest::keyClick(&page, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return f->shownNames().contains("Contrats"); }));
        QAbstractButton* home = nullptr;
        // The crumb is looked up anew at each poll and must be visible, so the click below goes to
        // the crumb now on screen and not to one kept from an earlier listing.
        QVERIFY(waitUntil([&] {
            home = page.findChild<QAbstractButton*>("crumb0");
            return home && home->isVisible();
        }));
        QTest::mouseClick(home, Qt::LeftButton);
        QVERIFY(waitForRoot());

        // Alt+Up goes to the parent folder, as Backspace does, also from the rows.
        openRow(f->rows(), rowNamed(f->rows(), "Documents"));
        QVERIFY(waitUntil([&] { return f->shownNames().contains("Contrats"); }));
        // The key goes to the list this time. Up is also a moving key there, so the list must let
        // the Alt combination through to the page.
        f->rows()->setFocus();
        QTest::keyClick(f->rows(), Qt::Key_Up, Qt::AltModifier);
        QVERIFY(waitForRoot());
    }

    void emptyFolderSaysSo()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        openRow(f->rows(), rowNamed(f->rows(), "Archives vides"));
        // The empty state can be found before it is needed, so the wait is on its visibility and
        // not on its existence.
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>("emptyFolder")->isVisible(); }));
        QVERIFY(!f->rows()->isVisible());
    }

    // The click that opens an empty folder leaves its list hidden: the keyboard stays in
    // the browser, whose keys go on answering there, rather than passing on to the next
    // control of the window.
    void emptyFolderKeepsTheKeyboardInTheBrowser()
    {
        f->selectDrive();
        // The window is 300 px wider than the page, which leaves room for a neighbouring control
        // that could wrongly receive the focus.
        f->showPageInWindow(1500, 1200);
        // A control of the window after the page, as the frame's rail is.
        auto* rail = new QPushButton(QStringLiteral("Replier"), f->host.get());
        rail->setGeometry(0, 0, 120, 32);
        rail->show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks mean nothing before this.
        f->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->host.get()));
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        rows->setFocus(Qt::MouseFocusReason);
        // Proves the starting point: the keyboard is in the list just before that list gets
        // hidden.
        QCOMPARE(QApplication::focusWidget(), rows);
        clickRow(rows, rowNamed(rows, "Archives vides"));
        QVERIFY(waitUntil([&] { return f->page->findChild<QWidget*>("emptyFolder")->isVisible(); }));
        QWidget* focused = QApplication::focusWidget();
        // The page itself or a widget inside it will do. With no focus at all,
        // isAncestorOf(nullptr) is false, so the check fails and the message says "none".
        QVERIFY2(focused == f->page.get() || f->page->isAncestorOf(focused),
            qPrintable(focused ? focused->objectName() + QStringLiteral(" ") + focused->metaObject()->className()
                               : QStringLiteral("none")));
        // F5, the page's own key, still refreshes the folder.
        f->tree->addFile(f->files->loaded()->current.id, QStringLiteral("Arrivé.txt"), QStringLiteral("text/plain"), 3);
        // The key is sent to whichever widget has the focus, not to the page directly, so this
        // shows that the page's shortcut can be reached from there.
        QTest::keyClick(focused, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return f->shownNames() == QStringList { "Arrivé.txt" }; }));
    }

    // The widths cross the points where the layout changes. At 599 the rows are compact, at 700
    // there is a table without the owner column, at 760 the owner column joins, and 1400 is wide
    // enough for the side panel.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("size");
        QTest::newRow("599") << 599 << false << false << false;
        QTest::newRow("700") << 700 << true << false << true;
        QTest::newRow("760") << 760 << true << true << true;
        QTest::newRow("1400") << 1400 << true << true << true;
    }

    // The side panel takes 320 px, so a page of 1400 leaves the list 1080, while at 760 the list
    // fills the page.
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, table);
        QFETCH(bool, owner);
        QFETCH(bool, size);
        f->selectDrive();
        FilesBrowserPage& page = f->showPage(width);
        QVERIFY(waitForRoot());
        auto* list = page.findChild<FilesListView*>();
        // From 1400 px the selection's summary panel stands at the right of the list.
        QCOMPARE(list->width(), width >= FilesBrowserPage::kSidePanelMinWidth ? width - 320 : width);
        QCOMPARE(list->isTable(), table);
        QCOMPARE(page.findChild<QWidget*>("filesTableHeader")->isVisible(), table);
        QCOMPARE(page.findChild<QWidget*>("ownerTitle")->isVisible(), owner);
        // The size header is compared in table layouts alone. At 599 the whole header is hidden,
        // so that row's value for size is not used.
        if (table)
            QCOMPARE(page.findChild<QWidget*>("sortBySize")->isVisible(), size);
        // Rows are painted, not built of widgets.
        QVERIFY(f->rows()->viewport()->findChildren<QWidget*>().isEmpty());
    }

    // Folders stay ahead in both directions, so row 4 is the first file. It holds the smallest
    // file after one click on the size header and the largest after two.
    void headersSortTheList()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        auto* bySize = page.findChild<QAbstractButton*>("sortBySize");
        QTest::mouseClick(bySize, Qt::LeftButton);
        // The first click on a column that was not the sorted one starts it ascending, and the
        // second one flips the direction.
        QCOMPARE(f->sort.state(), (FilesSortState { SortField::sizeBytes, SortDirection::asc }));
        QCOMPARE(f->shownNames().at(4), QStringLiteral("<b>notes</b>.txt"));
        QTest::mouseClick(bySize, Qt::LeftButton);
        QCOMPARE(f->shownNames().at(4), QStringLiteral("sauvegarde.tar.gz"));
        // The direction is stored as well as applied, so the preference must have followed the
        // second click.
        QCOMPARE(f->preferences.getString(FilesSortCubit::kDirectionKey), QStringLiteral("desc"));
    }

    // A script of clicks on the root's files ("plain:5", "shift:8", "ctrl:4", "meta:4",
    // row numbers), what is selected after it and which rows were opened.
    void clicksFollowTheTapRules_data()
    {
        // Each click is written as a modifier's word, a colon and a row number. The "selected"
        // column is compared as a set, the "opened" one in order.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("opened");
        QTest::newRow("plain click opens") << QStringList { "plain:5" } << QList<int> {} << QList<int> { 5 };
        // No earlier click means no anchor, so there is no range to fill and row 6 is selected
        // without being opened.
        QTest::newRow("shift without an earlier click takes the row alone")
            << QStringList { "shift:6" } << QList<int> { 6 } << QList<int> {};
        // The click on row 5 opens it and leaves the anchor there without selecting anything.
        // Shift on 8 then selects 5 to 8, and shift on 10 selects 5 to 10, still counted from 5
        // and not from 8.
        QTest::newRow("shift ranges run from the opened row, the anchor stays")
            << QStringList { "plain:5", "shift:8", "shift:10" } << QList<int> { 5, 6, 7, 8, 9, 10 }
            << QList<int> { 5 };
        // After the two ctrl clicks rows 4 and 6 are selected and the anchor is 6. Shift on 9 adds
        // 6 to 9 and keeps 4, while row 5 stays out: the range does not start at the first click.
        QTest::newRow("ctrl A and B then shift C keeps A and adds B to C")
            << QStringList { "ctrl:4", "ctrl:6", "shift:9" } << QList<int> { 4, 6, 7, 8, 9 } << QList<int> {};
        // The second click on row 4 takes it out again, which leaves row 7.
        QTest::newRow("meta toggles as ctrl does")
            << QStringList { "meta:4", "meta:7", "meta:4" } << QList<int> { 7 } << QList<int> {};
        // Row 5 is selected, the plain click on 7 makes it 5 and 7, and the plain click on 5
        // leaves 7. Nothing is opened, because a selection existed at each plain click.
        QTest::newRow("with a selection a plain click toggles instead of opening")
            << QStringList { "ctrl:5", "plain:7", "plain:5" } << QList<int> { 7 } << QList<int> {};
    }

    void clicksFollowTheTapRules()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, opened);
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        // Rows 4 and after are files: opening one leaves the listing as it is.
        QCOMPARE(rowNamed(rows, "<b>notes</b>.txt"), 4);
        // Opens are counted from the signal, since opening a file does not change the rows and so
        // could not be seen in the listing.
        QSignalSpy opens(page.findChild<FilesListView*>(), &FilesListView::openRequested);
        // QHash::value() gives no modifier for a word missing here, so a misspelt word in a script
        // would silently act as a plain click.
        const QHash<QString, Qt::KeyboardModifiers> modifiers { { "plain", Qt::NoModifier },
            { "shift", Qt::ShiftModifier }, { "ctrl", Qt::ControlModifier }, { "meta", Qt::MetaModifier } };
        for (const QString& click : clicks) {
            // "shift:8" becomes "shift" and "8". Both parts are read without a check, so a script
            // entry needs its colon.
            const QStringList parts = click.split(QLatin1Char(':'));
            clickRow(rows, parts.at(1).toInt(), modifiers.value(parts.at(0)));
        }
        QStringList selectedNames;
        for (int row : selected)
            selectedNames.append(kRootNames.at(row));
        QStringList names;
        for (const DriveItem& item : page.selection().state().items())
            names.append(item.name);
        // The selection keeps its own order, which depends on the clicks, so both sides are sorted
        // before the comparison.
        selectedNames.sort();
        names.sort();
        QCOMPARE(names, selectedNames);
        QStringList openedNames;
        for (const QList<QVariant>& open : opens)
            openedNames.append(open.first().value<DriveItem>().name);
        QStringList expectedOpened;
        for (int row : opened)
            expectedOpened.append(kRootNames.at(row));
        // Not sorted, unlike the selection: the rows must have been opened in the order of the
        // clicks.
        QCOMPARE(openedNames, expectedOpened);
        // The selection bar is there exactly when something is selected, so the scripts that end
        // with an empty selection check that it is hidden.
        QCOMPARE(page.findChild<QWidget*>("selectionAppBar")->isVisible(), !selected.isEmpty());
    }

    // Enter is a click on the keyboard's row, and a double click opens one item only.
    void enterAndDoubleClickOpenOnce()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        const int notes = rowNamed(rows, "<b>notes</b>.txt");
        // Starting with a selection changes what Enter does next: it toggles the keyboard's row,
        // as a plain click would, and does not open it.
        clickRow(rows, notes, Qt::ControlModifier);
        // Moving the current index selects nothing by itself, so the second selected item comes
        // from Enter alone.
        rows->setCurrentIndex(rows->model()->index(notes + 1, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(page.selection().count(), 2);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(page.selection().count(), 0);
        QVERIFY(page.findChild<QWidget*>("defaultAppBar")->isVisible());
        // Escape has emptied the selection, so the same key now opens the folder.
        rows->setCurrentIndex(rows->model()->index(rowNamed(rows, "Documents"), 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f->shownNames().contains("Contrats"); }));

        // Another item comes under the pointer where "Documents" was clicked: the second
        // click of the double click leaves it closed.
        QTest::keyClick(&page, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitForRoot());
        // Created after the first visit to "Documents", so it counts just the opens of the double
        // click.
        QSignalSpy opens(page.findChild<FilesListView*>(), &FilesListView::openRequested);
        const QRect documents = rows->visualRect(rows->model()->index(rowNamed(rows, "Documents"), 0));
        // The same point as clickRow() uses, kept in a variable because the second press must land
        // there after the rows have changed.
        const QPoint at = documents.center() + QPoint(documents.width() / 4, 0);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(waitUntil([&] { return f->shownNames().contains("Contrats"); }));
        // Without an item under the pointer the double click would have nothing to open and the
        // check below would pass for no reason.
        QVERIFY(rows->indexAt(at).isValid());
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        // The one open is "Documents" itself. A second would mean that the row now under the
        // pointer was opened too.
        QCOMPARE(opens.size(), 1);
        QCOMPARE(page.selection().count(), 0);
    }

    // Shift with the arrows, Home or End widens the selection from the clicked row, as
    // Shift+click does, and the keyboard's row follows.
    void shiftWithMovingKeysWidensTheSelection()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        // "Documents" is row 1, so there is one row above it for Home to reach and there are
        // eleven below.
        const int documents = rowNamed(rows, "Documents");
        clickRow(rows, documents, Qt::ControlModifier);
        QTest::keyClick(rows, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(rows, Qt::Key_Down, Qt::ShiftModifier);
        // Row 1 was clicked and two steps down add rows 2 and 3.
        QCOMPARE(page.selection().count(), 3);
        QCOMPARE(rows->currentIndex().row(), documents + 2);
        QCOMPARE(page.findChild<QLabel*>("selectionTitle")->text(), QStringLiteral("3 sélectionnés"));
        QTest::keyClick(rows, Qt::Key_Home, Qt::ShiftModifier);
        // Home adds row 0 to rows 1 to 3. A range that replaced the selection would hold rows 0
        // and 1 only, a count of 2.
        QCOMPARE(page.selection().count(), 4);
        QTest::keyClick(rows, Qt::Key_End, Qt::ShiftModifier);
        // End adds the range from row 1 to row 12 to what is already selected, and row 0 is still
        // in, so the whole root is selected.
        QCOMPARE(page.selection().count(), kRootNames.size());
        QCOMPARE(rows->currentIndex().row(), kRootNames.size() - 1);
        // A plain arrow only moves the keyboard's row.
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(page.selection().count(), kRootNames.size());
    }

    // A dialog opened from the selection bar with the mouse hands the keyboard back to
    // the rows once it closes, as one opened by its key does.
    void dialogsFromTheSelectionBarGiveTheRowsBackTheFocus()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        // hasFocus() is false in a window that is not active, so the check after each dialog
        // depends on this.
        page.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.window()));
        QListView* rows = f->rows();
        clickRow(rows, rowNamed(rows, "Budget prévisionnel 2026.xlsx"), Qt::ControlModifier);
        rows->setFocus(Qt::MouseFocusReason);
        // Both dialogs are cancelled, so the selected file survives the first round and the second
        // button still has something to act on.
        for (const char* button : { "deleteSelectionButton", "moveSelectionButton" }) {
            QTest::mouseClick(page.findChild<QWidget*>(button), Qt::LeftButton);
            QWidget* card = nullptr;
            QVERIFY(waitUntil([&] {
                card = page.window()->findChild<QWidget*>("dialogCard");
                return card && card->isVisible();
            }));
            // The cancel button is found by its text. If no visible one matches, nothing is
            // clicked and the wait below fails.
            for (QAbstractButton* action : card->findChildren<QAbstractButton*>()) {
                if (action->text() == QStringLiteral("Annuler") && action->isVisible()) {
                    QTest::mouseClick(action, Qt::LeftButton);
                    break;
                }
            }
            // A closed card can remain a child of the window for a while, and the next dialog may
            // add another, so all cards are examined and none may be visible.
            QVERIFY(waitUntil([&] {
                const QList<QWidget*> cards = page.window()->findChildren<QWidget*>("dialogCard");
                return std::none_of(cards.cbegin(), cards.cend(), [](QWidget* c) { return c->isVisible(); });
            }));
            QVERIFY2(rows->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
            QCOMPARE(page.selection().count(), 1);
        }
    }

    // Every key of the browser's intents is bound on the page, Ctrl ones with Cmd too,
    // but the search and the new folder, which the frame around it binds: the keyboard
    // help lists nothing that does nothing.
    void everyIntentKeyIsBound()
    {
        f->selectDrive();
        // The page is shown without uploads, and the keys are expected to be bound all the same.
        f->uploads = nullptr;
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        // QShortcut::key() gives a shortcut's primary sequence, so a key added as an alternative
        // on another shortcut would not be seen here.
        QList<QKeySequence> bound;
        for (QShortcut* shortcut : page.findChildren<QShortcut*>())
            bound.append(shortcut->key());
        for (const KeyboardIntentBinding& binding : keyboardIntentBindings()) {
            // These two intents are left out of the check because the page is not where their keys
            // are bound.
            if (std::holds_alternative<OpenSearchIntent>(binding.intent)
                || std::holds_alternative<NewFolderIntent>(binding.intent))
                continue;
            QVERIFY2(bound.contains(binding.keys), qPrintable(binding.keys.toString()));
        }
    }

    // Tab and Shift+Tab go from row to row, then out of the list.
    void tabMovesBetweenRows()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        page.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.window()));
        QListView* rows = f->rows();
        rows->setFocus();
        // The focus alone does not say which row the keyboard is on, so the starting row is set
        // explicitly.
        rows->setCurrentIndex(rows->model()->index(0, 0));
        QTest::keyClick(rows, Qt::Key_Tab);
        QCOMPARE(rows->currentIndex().row(), 1);
        QTest::keyClick(rows, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(rows->currentIndex().row(), 0);
        // From row 0 there is no earlier row, so Shift+Tab must give up the focus instead of
        // staying or wrapping to the last row.
        QTest::keyClick(rows, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!rows->hasFocus());
        QCOMPARE(page.selection().count(), 0);
    }

    // The menu key and Maj+F10 ask for the menu of the row the keyboard is on, below it.
    void menuKeyAsksForTheCurrentRowsMenu()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        auto* list = page.findChild<FilesListView*>();
        QVERIFY(list);
        // The signal carries the item and the point in screen coordinates where its menu belongs.
        QSignalSpy menus(list, &FilesListView::contextMenuRequested);
        rows->setFocus();
        rows->setCurrentIndex(rows->model()->index(1, 0));
        QTest::keyClick(rows, Qt::Key_Menu);
        QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyClick(rows, Qt::Key_F10);
        // Three presses, two requests: F10 without Shift must not ask for a menu.
        QCOMPARE(menus.count(), 2);
        const QRect row = rows->visualRect(rows->currentIndex());
        for (const QList<QVariant>& menu : menus) {
            QCOMPARE(menu.at(0).value<DriveItem>().name, rows->currentIndex().data().toString());
            // The list reports a global point, so the row's lower left corner is mapped from the
            // viewport before the comparison.
            QCOMPARE(menu.at(1).toPoint(), rows->viewport()->mapToGlobal(row.bottomLeft()));
        }
    }

    // A compact row leads with its file's thumbnail, asked only for the file rows on
    // screen; table rows keep their type tiles and ask for none.
    void compactRowsShowThumbnails()
    {
        QString photoId;
        for (const QJsonObject& child : f->tree->children(f->tree->rootId())) {
            if (child.value(QStringLiteral("name")).toString() == QStringLiteral("Plage.jpg"))
                photoId = child.value(QStringLiteral("id")).toString();
        }
        QVERIFY(!photoId.isEmpty());
        FakePreviews previews;
        // A plain red picture is easy to recognise among painted pixels, and "Plage.jpg" is the
        // one item given a preview.
        previews.items.insert(photoId, FakePreviews::Item { .preview = FakePreviews::png(QSize(64, 64), Qt::red) });
        previews.serve(f->files->service);
        PreviewRemoteDatasource remote(*f->files->client);
        ThumbnailLoader loader(remote);
        // The page reads the loader from the fixture, so this has to be set before the page is
        // shown.
        f->thumbnails = &loader;
        f->selectDrive();
        // At 520 px the list is in its compact form, which is the form that shows thumbnails.
        f->showPage(520, 900);
        QVERIFY(waitForRoot());
        auto* list = f->page->findChild<FilesListView*>();
        QVERIFY(!list->isTable());
        // Files only: the folders show their icon.
        QVERIFY(waitUntil([&] { return list->liveThumbnails() > 0; }));
        QListView* rows = f->rows();
        const QModelIndex photo = rows->model()->index(rowNamed(rows, "Plage.jpg"), 0);
        // Answers whether the photo's row is drawn with the red picture at its head. It scrolls to
        // the row first, because a row out of sight cannot be grabbed from the viewport.
        const auto redLead = [&] {
            rows->scrollTo(photo);
            const QRect row = rows->visualRect(photo);
            const QImage shot = rows->viewport()->grab(row).toImage();
            // The lead square sits 16 px in, 40 px wide, vertically centred.
            const QColor centre = shot.pixelColor(16 + 20, row.height() / 2 - 2);
            // The limits leave room for scaling and smoothing of the colour, while an icon or the
            // bare row background does not pass.
            return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
        };
        // The preview arrives and is painted some time after the row appears, so the pixel is
        // tried again until it turns red.
        QVERIFY(waitUntil(redLead));

        f->page->resize(1200, 900);
        QVERIFY(waitUntil([&] { return list->isTable(); }));
        // Changing to the table releases the thumbnails already held, not merely stops asking for
        // new ones.
        QCOMPARE(list->liveThumbnails(), 0);
        QVERIFY(!redLead());
        // The page uses the loader, which is local to this test, so the page goes first. Left to
        // cleanup(), it would be destroyed after the loader.
        f->page.reset();
    }

    // Ctrl+A selects every loaded item of the folder, those a type filter hides included.
    void selectAllTakesEveryLoadedItem()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        // The filter changes what is listed, not what is loaded: one row remains on screen while
        // the folder still has its thirteen items.
        f->typeFilter.selectOnly(FileTypeFilter::photos);
        QCOMPARE(f->shownNames(), QStringList { "Plage.jpg" });
        QTest::keyClick(&page, Qt::Key_A, Qt::ControlModifier);
        // Counting the visible rows instead would give 1.
        QCOMPARE(page.selection().count(), kRootNames.size());
        QCOMPARE(page.findChild<QLabel*>("selectionTitle")->text(), QStringLiteral("%1 sélectionnés").arg(kRootNames.size()));
    }

    // A category with nothing in the folder leaves an empty area: no empty state of its
    // own, not the empty folder's, and the root's title stays "Tous les fichiers".
    void categoryWithNothingLeavesAnEmptyArea()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        auto* title = page.findChild<QLabel*>("allFilesTitle");
        // None of the root's names is an audio file, so the list becomes empty while the folder
        // itself is not.
        f->typeFilter.selectOnly(FileTypeFilter::audio);
        QVERIFY(!page.findChild<QWidget*>("emptyFolder")->isVisible());
        QVERIFY(!page.findChild<QWidget*>("filesTableHolder")->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Tous les fichiers"));
        QVERIFY(title->isVisible());
        // Looks at each empty state in the page, so one under another object name would be noticed
        // as well.
        for (EmptyState* empty : page.findChildren<EmptyState*>())
            QVERIFY(!empty->isVisible());

        // Going on to a category that has a match shows that the empty area was not final: the
        // photo is listed and the title is still the same.
        f->typeFilter.selectOnly(FileTypeFilter::photos);
        QCOMPARE(title->text(), QStringLiteral("Tous les fichiers"));
        QCOMPARE(f->shownNames(), QStringList { "Plage.jpg" });
    }

    void refreshKeyPullsTheFolder()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        // The file is added behind the page's back after the listing was loaded, so it can appear
        // only through a new read.
        f->tree->addFile(f->tree->rootId(), QStringLiteral("Arrivé.txt"), QStringLiteral("text/plain"), 3);
        QTest::keyClick(&page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return f->shownNames().contains(QStringLiteral("Arrivé.txt")); }));
    }

    // The keyboard's row keeps its item across a new sort, and when that item leaves
    // the folder it falls to the row that took its place, not back to the top.
    void keyboardRowSurvivesSortsAndRemovals()
    {
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        QListView* rows = f->rows();
        const int budget = rowNamed(rows, "Budget prévisionnel 2026.xlsx");
        // Ctrl makes this the keyboard's row without opening the file, which a plain click would
        // do.
        clickRow(rows, budget, Qt::ControlModifier);
        // Taken while the list is sorted by name: "Budget" is row 5 and its successor, the "Compte
        // rendu" document, is row 6.
        const QString next = rows->model()->index(budget + 1, 0).data().toString();
        // Largest first: the row moves.
        QTest::mouseClick(page.findChild<QWidget*>("sortBySize"), Qt::LeftButton);
        // The first click sorts by size ascending and this one turns it to descending.
        QTest::mouseClick(page.findChild<QWidget*>("sortBySize"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return rowNamed(rows, "Budget prévisionnel 2026.xlsx") != budget; }));
        QCOMPARE(rows->currentIndex().data().toString(), QStringLiteral("Budget prévisionnel 2026.xlsx"));
        QTest::mouseClick(page.findChild<QWidget*>("sortByName"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return rowNamed(rows, "Budget prévisionnel 2026.xlsx") == budget; }));
        // Back in name order the row number is 5 again, and the keyboard has followed the item
        // through both moves.
        QCOMPARE(rows->currentIndex().row(), budget);

        for (const QJsonObject& child : f->tree->children(f->tree->rootId())) {
            if (child.value("name").toString() == QStringLiteral("Budget prévisionnel 2026.xlsx"))
                f->tree->remove(child.value("id").toString());
        }
        QTest::keyClick(&page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return !f->shownNames().contains(QStringLiteral("Budget prévisionnel 2026.xlsx")); }));
        // With row 5 gone, the former row 6 moves up to 5. The number therefore stays the same
        // while the item under it is the successor noted earlier.
        QCOMPARE(rows->currentIndex().row(), budget);
        QCOMPARE(rows->currentIndex().data().toString(), next);
    }

    // Nothing cached and the service out of reach: the failure on screen and once as a
    // snackbar; retry opens the root again.
    void unreachableRootShowsTheFailure()
    {
        // The root's route answers with a 403, set before the drive is chosen so that the very
        // first load fails.
        f->files->service.on("GET", f->tree->rootPath(), FakeResponse::error(403, "Acces refuse", "FORBIDDEN"));
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        // The error view does not exist until the load has failed, so the wait is for the widget
        // to be found.
        QVERIFY(waitUntil([&] { return page.findChild<AppErrorStateView*>("browserError") != nullptr; }));
        QVERIFY(ErrorSnackbar::current(&page));
        // The route must answer properly before the retry is sent, otherwise the second load would
        // fail like the first.
        f->files->service.on("GET", f->tree->rootPath(), FakeResponse::data(f->tree->item(f->tree->rootId())));
        // Qt signals are public, so the retry is sent directly without looking for the button
        // inside the error view.
        Q_EMIT page.findChild<AppErrorStateView*>("browserError")->retryRequested();
        QVERIFY(waitForRoot());
    }

    // A drive switch shows the new drive's root; the old listing never shows under it.
    void driveSwitchOpensTheNewRoot()
    {
        // A second tree with its own drive id and a single file, so its listing cannot be confused
        // with the first drive's.
        FakeDriveTree second(QStringLiteral("d2"), QStringLiteral("Equipe"));
        second.addFile(second.rootId(), QStringLiteral("Planning.xlsx"), QStringLiteral("application/vnd.ms-excel"), 9);
        // Two fake services take part: this one serves the files of both drives, and the drives'
        // service below serves the record that the switch reads.
        second.serve(f->files->service);
        f->drives.service.on("GET", QStringLiteral("/api/v1/drives/d2"),
            FakeResponse::data(driveJson(QStringLiteral("d2"), QStringLiteral("ORGANIZATION"))));
        f->selectDrive();
        f->showPage();
        QVERIFY(waitForRoot());
        runTask(f->drives.cubit->select(QStringLiteral("d2")));
        // The exact list is expected, so a name left over from the first drive would keep this
        // from succeeding.
        QVERIFY(waitUntil([&] { return f->shownNames() == QStringList { "Planning.xlsx" }; }));
        QCOMPARE(f->files->bloc->requestedDriveId(), QStringLiteral("d2"));
    }

    // Covers the page with no active drive: the selector takes the place of the listing, and
    // choosing a card leads to that drive's root.
    void withoutADriveTheSelectorLists()
    {
        f->drives.service.on("GET", QStringLiteral("/api/v1/drives"),
            FakeResponse::data(QJsonArray { driveJson(QStringLiteral("d1"), QStringLiteral("PERSONAL")) }));
        // The drive list's answer is in place before the reset, so it is ready when the selector
        // asks for it.
        f->drives.cubit->reset();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(page.findChild<DriveSelector*>());
        // The cards come with the answer, later than the selector itself, so the first one is
        // awaited.
        QVERIFY(waitUntil([&] { return page.findChild<QAbstractButton*>("driveCard0") != nullptr; }));
        QTest::mouseClick(page.findChild<QAbstractButton*>("driveCard0"), Qt::LeftButton);
        QVERIFY(waitForRoot());
    }

    // With no drive to list, the selector asks for an identifier instead. The test covers its
    // message, its initial text, a blank entry and an entry with spaces around it.
    void selectorFallsBackToManualEntry()
    {
        f->drives.service.on("GET", QStringLiteral("/api/v1/drives"), FakeResponse::data(QJsonArray {}));
        f->drives.cubit->reset();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitUntil([&] { return page.findChild<QWidget*>("driveSelectorManual") != nullptr; }));
        QCOMPARE(page.findChild<QLabel*>("driveSelectorMessage")->text(),
            QStringLiteral("Aucun drive accessible. Saisissez un UUID manuellement."));
        auto* field = page.findChild<AppTextField*>("driveIdField");
        QCOMPARE(field->text(), QStringLiteral("org-42"));
        auto* selector = page.findChild<DriveSelector*>();
        QSignalSpy chosen(selector, &DriveSelector::driveChosen);
        field->setText(QStringLiteral("   "));
        QTest::mouseClick(page.findChild<QAbstractButton*>("driveSelectorOpen"), Qt::LeftButton);
        // Three spaces count as no entry: the button is pressed and no drive is chosen.
        QCOMPARE(chosen.count(), 0);
        field->setText(QStringLiteral("  d1 "));
        QTest::mouseClick(page.findChild<QAbstractButton*>("driveSelectorOpen"), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // The spaces around "  d1 " are trimmed before the signal is sent. An untrimmed identifier
        // would not match the drive that is then opened.
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("d1"));
        QVERIFY(waitForRoot());
    }

    // While the folder loads, the placeholder has the shape of the view it stands for.
    void loadingPlaceholderFollowsTheViewMode_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("list") << false;
        QTest::newRow("grid") << true;
    }
    void loadingPlaceholderFollowsTheViewMode()
    {
        QFETCH(bool, grid);
        // The page starts with the list, so one toggle gives the grid.
        if (grid)
            f->viewMode.toggle();
        // The root's answer is held back, so the folder goes on loading and the placeholder stays
        // on screen long enough to be examined.
        f->files->service.on("GET", f->tree->rootPath(), FakeResponse::data(QJsonObject {}).holdAfter(0));
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QWidget* placeholder = nullptr;
        // The assignment inside the condition is intended: it keeps the widget found by the last
        // poll for the two checks below.
        QVERIFY(waitUntil([&] { return (placeholder = page.findChild<QWidget*>("browserLoading")) != nullptr; }));
        QCOMPARE(qobject_cast<SkeletonFileGrid*>(placeholder) != nullptr, grid);
        QCOMPARE(qobject_cast<SkeletonFileList*>(placeholder) != nullptr, !grid);
    }

    // The grid lays out nothing while the list shows; switching views either way keeps
    // the selection, carries the current item over and shows it, the item at the top of
    // the view left behind staying in sight.
    void switchingViewsKeepsThePlace()
    {
        // The numbers are padded to three digits so that the order by name is also the numeric
        // one. 300 more files make 313 rows, far more than fit on screen in either view.
        for (int i = 0; i < 300; ++i) {
            f->tree->addFile(f->tree->rootId(), QStringLiteral("Fichier %1.txt").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("text/plain"), 10);
        }
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QListView* rows = f->rows();
        QVERIFY(waitUntil([&] { return rows->isVisible() && rows->model()->rowCount() == kRootNames.size() + 300; }));
        auto* grid = page.findChild<FilesGridView*>();
        QCOMPARE(grid->cardCount(), 0);

        const int middle = rowNamed(rows, QStringLiteral("Fichier 150.txt"));
        // Centring the row leaves other rows above it, so the item at the top of the view differs
        // from the current one and both can be followed.
        rows->scrollTo(rows->model()->index(middle, 0), QAbstractItemView::PositionAtCenter);
        // The lower neighbour is clicked first so that the middle row, clicked last, ends up as
        // the current one, with two items selected.
        clickRow(rows, middle + 1, Qt::ControlModifier);
        clickRow(rows, middle, Qt::ControlModifier);
        // The selection lists its items in the order they were added, so the last one is the
        // middle file.
        const QString middleId = page.selection().state().items().last().id;
        QCOMPARE(page.selection().count(), 2);
        const int topRow = rows->indexAt(QPoint(1, 1)).row();
        // The list must be scrolled far down. Near the top, a grid that did not scroll at all
        // could still pass.
        QVERIFY(topRow > 100);
        const QString topId = page.findChild<FilesListView*>()->displayedItems().at(topRow).id;

        page.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.window()));
        rows->setFocus(Qt::MouseFocusReason);
        f->viewMode.toggle();
        QVERIFY(grid->isVisible());
        // The keyboard follows into the view shown.
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->cardCount(), grid->displayedItems().size());
        QCOMPARE(page.selection().count(), 2);
        QCOMPARE(grid->currentItemId(), std::optional(middleId));
        // The current card has to be wholly in view, while the item that was at the top of the
        // list may be cut off at the edge, hence contains here and intersects below.
        QVERIFY(grid->viewport()->rect().contains(grid->cardRect(middleId)));
        QVERIFY(grid->viewport()->rect().intersects(grid->cardRect(topId)));
        QVERIFY(grid->verticalScrollBar()->value() > 0);

        // Moved in the grid, the current item goes back to the list.
        grid->setFocus();
        // Moves the grid's current item by one card, so the way back to the list has a new item to
        // carry over.
        QTest::keyClick(grid, Qt::Key_Right);
        const std::optional<QString> next = grid->currentItemId();
        QVERIFY(next && *next != middleId);
        f->viewMode.toggle();
        QVERIFY(rows->isVisible());
        QVERIFY(rows->hasFocus());
        // The hidden grid has dropped its cards again, as before the first switch.
        QCOMPARE(grid->cardCount(), 0);
        // By the toggle's button, with the mouse, too.
        QTest::mouseClick(page.findChild<QWidget*>("gridViewButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return grid->isVisible(); }));
        QVERIFY2(grid->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
        QTest::mouseClick(page.findChild<QWidget*>("listViewButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return rows->isVisible(); }));
        QVERIFY(rows->hasFocus());
        // Neither the four switches nor the step to the right has touched the two selected items.
        QCOMPARE(page.selection().count(), 2);
        const QList<DriveItem>& listed = page.findChild<FilesListView*>()->displayedItems();
        // Turns the identifier into a row of the list. An item that is not listed gives the list's
        // size, which no current row can equal.
        const int nextRow = int(
            std::find_if(listed.cbegin(), listed.cend(), [&](const DriveItem& item) { return item.id == *next; })
            - listed.cbegin());
        QCOMPARE(rows->currentIndex().row(), nextRow);
        QVERIFY(rows->viewport()->rect().contains(rows->visualRect(rows->currentIndex())));
    }

    // Switching between list and grid fades the old view out over the new one, which
    // is left plain once the fade is over.
    void switchingViewsCrossFades()
    {
        // The reduced motion setting is static and outlives the fixture, so its value is noted
        // here and put back at the end.
        const bool reduced = Motion::reduced();
        // With motion reduced there is no fade to observe, so it is switched on for the first
        // half.
        Motion::setReduced(false);
        f->selectDrive();
        FilesBrowserPage& page = f->showPage();
        QVERIFY(waitForRoot());
        auto* grid = page.findChild<FilesGridView*>();
        f->viewMode.toggle();
        QVERIFY(grid->isVisible());
        // The old view is represented by a picture in a label while the real grid is already
        // visible beneath it.
        auto* picture = page.findChild<QLabel*>("viewCrossFadePicture");
        QVERIFY(picture && picture->isVisible());
        QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(grid->graphicsEffect()));
        // The opacity effect must be removed from the grid, not just brought to full opacity, and
        // the picture's label must go too.
        QVERIFY(waitUntil([&] { return !grid->graphicsEffect(); }));
        QVERIFY(waitUntil([&] { return !page.findChild<QLabel*>("viewCrossFadePicture"); }));
        // Second half: with motion reduced the list is shown at once and no picture is made, so
        // this is checked without waiting.
        Motion::setReduced(true);
        f->viewMode.toggle();
        QVERIFY(f->rows()->isVisible());
        QVERIFY(!page.findChild<QLabel*>("viewCrossFadePicture"));
        Motion::setReduced(reduced);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a source file needs
// its generated code compiled in that same file.
KORVANE_TEST(FilesBrowserPageTest)
#include "files_browser_page_test.moc"

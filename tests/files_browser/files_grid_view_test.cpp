/*
 * Runs the files grid and the widgets around it through mouse, key, drag and tooltip events, then
 * checks what is laid out, selected, opened or sent to the service. Tests of the grid alone build
 * a ShownGrid and feed it items made by gridItem, so ids, sizes and order are known in advance.
 * Tests of the whole page go through openGridPage, which works on the PageFixture made by init,
 * and look up the loaded items by name with shown. Effects that arrive later, such as requests,
 * dialogs and fades, are polled with waitUntil, while effects checked right after an event must
 * happen during that event.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/detail_panel.h"
#include "design_system/support/motion.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/presentation/card_transitions.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/details_panel.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/inline_rename_field.h"
#include "features/files/presentation/item_card.h"
#include "features/files/presentation/item_drag.h"
#include "page_fixture.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest/QTest>
#include <tuple>

using namespace korvane;
using namespace korvane::test;

namespace {

// A grid on screen at 1300 px, with the view mode and selection it follows.
struct ShownGrid {
    // The broadcaster belongs to the fixture. A ShownGrid is a local of a test slot, so it is gone
    // before cleanup resets the fixture.
    explicit ShownGrid(DeletionBroadcaster& deletions)
        : selection(deletions)
    {
        // Sized before it is shown, so that the first layout already has the final width. The
        // tests that expect four columns rest on these 1300 px.
        grid.resize(1300, 700);
        grid.show();
    }
    // The tuple holds references, so the names bound by "auto [viewMode, selection, grid]" are the
    // members themselves and not copies. They are valid only as long as the ShownGrid lives.
    std::tuple<ViewModeCubit&, SelectionCubit&, FilesGridView&> parts() { return { viewMode, selection, grid }; }

    // The order of these members matters: they are built from top to bottom and each later one is
    // given earlier ones. Destruction runs the other way, so the grid goes before the selection
    // and view mode it was given.
    InMemoryPreferences preferences;
    ViewModeCubit viewMode { preferences };
    SelectionCubit selection;
    FilesGridView grid { selection, viewMode, nullptr };
};

// Builds an item without a server. The id follows from the name ("A" gives "id-A"), which lets a
// test address a card by its name; two items of the same name would share an id.
DriveItem gridItem(const QString& name, ItemKind kind = ItemKind::File)
{
    DriveItem item;
    item.id = QStringLiteral("id-") + name;
    item.driveId = QStringLiteral("d1");
    item.name = name;
    item.kind = kind;
    // Folders get this size too, so a total that wrongly counted them would show: see
    // detailsPanelSummarisesASelection.
    item.size = 2048;
    item.mimeType = kind == ItemKind::File ? std::optional(QStringLiteral("application/pdf")) : std::nullopt;
    item.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    return item;
}

// Clicks the middle of a laid out card. The rectangle is in viewport coordinates, so the event
// goes to the viewport and not to the grid around it.
void clickCard(FilesGridView& grid, const QString& id, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.cardRect(id).center());
}

// Drags the item with the given id over a point of the grid and drops it there; true
// when the grid accepted the drop.
bool dropOn(FilesGridView& grid, const QString& draggedId, const QPoint& at)
{
    // Drag events carry only a pointer to this data, so it has to outlive all three events sent
    // below.
    QMimeData data;
    data.setData(QString::fromLatin1(item_drag::kMimeType), draggedId.toUtf8());
    // The enter event cannot be left out: QApplication makes the widget that accepts it the
    // current drop target, and hands the move and the drop to that target.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &move);
    // As in a real drag, no drop follows a move that was refused. A refusal is therefore seen
    // here, at the position of the move.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &drop);
    // A drop event starts out ignored, so it is accepted only if a handler took it.
    return drop.isAccepted();
}

// Reads the messages from the specs of the toasts active at this moment; a toast that has already
// gone is not in the list.
QStringList toastMessages(QWidget* context)
{
    QStringList messages;
    for (ToastView* toast : KorvaToast::of(context)->active())
        messages.append(toast->spec().message);
    return messages;
}

QList<QAbstractButton*> panelActions(QWidget* page)
{
    QList<QAbstractButton*> actions;
    for (QAbstractButton* tile : page->findChildren<QAbstractButton*>(QStringLiteral("detailAction"))) {
        // Visibility is asked relative to the given page: a tile counts when nothing between it
        // and the page hides it, whether or not the page itself is on screen.
        if (tile->isVisibleTo(page))
            actions.append(tile);
    }
    return actions;
}

// The pinned ids as the pinning subsystem publishes them.
class PinnedIds : public StateHolder<QSet<QString>> {
public:
    PinnedIds()
        : StateHolder<QSet<QString>>({})
    {
    }
    // Takes the full set and not a change to it: an id that should stay pinned has to be in the
    // new set again.
    void set(const QSet<QString>& ids) { publish(ids); }
};

} // namespace

// The grid, its drag and drop, the side panel and the details panel on real widgets.
class FilesGridViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;

    // Shows the page on the drive's root as a grid and waits for its items. Gives null when the
    // grid is missing or the wait runs out; callers check the result with QVERIFY, which cannot be
    // used here because it returns without a value.
    FilesGridView* openGridPage(int width)
    {
        // A toggle and not a set: it leads to the grid because the fixture is fresh, and a second
        // call in the same test would lead back to the list. It comes before showPage so that the
        // page opens in this mode.
        f->viewMode.toggle();
        f->showPage(width, 800);
        f->selectDrive();
        auto* grid = f->page->findChild<FilesGridView*>();
        // The grid widget can be found while it is hidden and before the folder has loaded, so
        // both its visibility and its items are waited for.
        if (!grid || !waitUntil([&] { return grid->isVisible() && grid->displayedItems().size() > 5; }))
            return nullptr;
        return grid;
    }

    // Finds a loaded item by name; the first match wins, and an unknown name gives a default item
    // with an empty id. The folder must be loaded, so call it after openGridPage. Slots with a
    // local ShownGrid named shown hide this method.
    DriveItem shown(const QString& name) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.name == name)
                return item;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test function and again for each data row, so no
        // selection, request or view mode carries over from one row to the next.
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }
    void cleanup()
    {
        // The details dialog is a window of its own, so it is looked for among the top-level
        // widgets. It is deleted before the fixture, whose objects it may still be showing.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<DetailsDialog*>(widget))
                delete widget;
        }
        f.reset();
    }

    // The root holds one grid of compact tiles; below it, sections, and the toggle only
    // where there are files.
    void sectionsAndDensities()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        const QList<DriveItem> folders { gridItem(QStringLiteral("A"), ItemKind::Folder),
            gridItem(QStringLiteral("B"), ItemKind::Folder) };
        // The file comes first on purpose: finding "A" first among the displayed items then proves
        // that the grid puts folders ahead of files.
        const QList<DriveItem> mixed = QList<DriveItem> { gridItem(QStringLiteral("f1")) } + folders;

        // The second argument tells that the folder is the root, which is what selects compact
        // tiles without section titles.
        grid.setFolder(mixed, true);
        QCOMPARE(grid.columnCount(), 4);
        QVERIFY(grid.sectionTitles().isEmpty());
        QCOMPARE(grid.displayedItems().first().name, QStringLiteral("A"));
        const QRect tile = grid.cardRect(QStringLiteral("id-f1"));
        // A compact tile is 4.6 times as wide as it is high: a width of 300 would give a height of
        // about 65.2. The tolerance of 1.5 px leaves room for rounding to whole pixels.
        QVERIFY(qAbs(tile.width() / 4.6 - tile.height()) < 1.5);

        grid.setFolder(folders, false);
        QCOMPARE(grid.sectionTitles(), QStringList { QStringLiteral("Dossiers") });
        // The toggle exists even here, where there are only folders, and is merely hidden;
        // findChild finds it either way.
        QVERIFY(!grid.findChild<QWidget*>(QStringLiteral("sectionViewToggle"))->isVisible());

        grid.setFolder(mixed, false);
        QCOMPARE(grid.sectionTitles(), (QStringList { QStringLiteral("Dossiers"), QStringLiteral("Fichiers") }));
        const QRect card = grid.cardRect(QStringLiteral("id-f1"));
        // Below the root the cards are square, unlike the flat tiles measured above for the same
        // item.
        QCOMPARE(card.width(), card.height());
        QVERIFY(grid.findChild<QWidget*>(QStringLiteral("sectionViewToggle"))->isVisible());
    }

    // Hidden (the list shows), the grid keeps the items and lays out no card; shown, it
    // lays out what it holds then, at the scroll position it had.
    void hiddenGridLaysOutNothing()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        QList<DriveItem> many { gridItem(QStringLiteral("Dossier"), ItemKind::Folder) };
        // Numbers are padded to three digits, f000 to f399, so that order by name and order by
        // number agree. With the folder this makes 401 items, enough to scroll.
        for (int i = 0; i < 400; ++i)
            many.append(gridItem(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'))));
        grid.hide();
        grid.setFolder(many, false);
        QCOMPARE(grid.cardCount(), 0);
        // The page reads the sections before the grid shows.
        QCOMPARE(grid.sectionTitles(), (QStringList { QStringLiteral("Dossiers"), QStringLiteral("Fichiers") }));

        grid.show();
        QCOMPARE(grid.cardCount(), many.size());
        // The middle, and not an end, so that a grid that came back at the top or the bottom would
        // be noticed.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
        const int scrolled = grid.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        grid.hide();
        QCOMPARE(grid.cardCount(), 0);
        grid.show();
        QCOMPARE(grid.verticalScrollBar()->value(), scrolled);

        // Changed while hidden: the new items are laid out when shown again.
        grid.hide();
        // The folder, f000 and f001. They already stand in display order, folder first, so the
        // list can be compared directly with displayedItems below.
        const QList<DriveItem> fewer = many.mid(0, 3);
        grid.setFolder(fewer, false);
        QCOMPARE(grid.cardCount(), 0);
        grid.show();
        QCOMPARE(grid.displayedItems(), fewer);
        QCOMPARE(grid.cardCount(), 3);
        // The view was scrolled far down before the folder shrank, so this also checks that the
        // last card has a real rectangle in the new layout.
        QVERIFY(!grid.cardRect(fewer.last().id).isEmpty());
    }

    // A script of clicks ("shift:E", "ctrl:A", "meta:A", "plain:C") on cards A to G in
    // that order, what is selected after it and what was opened.
    void clicksFollowTheTapRules_data()
    {
        // Names in "selected" have to be in alphabetical order, because the test sorts the
        // selection before comparing. Names in "opened" have to be in the order of opening.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("plain click opens") << QStringList { "plain:C" } << QStringList {} << QStringList { "C" };
        QTest::newRow("shift without an earlier click takes the item alone")
            << QStringList { "shift:E" } << QStringList { "E" } << QStringList {};
        // Opening B sets the anchor without selecting anything. shift:D then takes B to D, and
        // shift:F is again measured from B, not from D, and takes B to F.
        QTest::newRow("shift ranges run from the opened item, the anchor stays")
            << QStringList { "plain:B", "shift:D", "shift:F" } << QStringList { "B", "C", "D", "E", "F" }
            << QStringList { "B" };
        QTest::newRow("shift range backwards") << QStringList { "plain:E", "shift:B" }
                                               << QStringList { "B", "C", "D", "E" } << QStringList { "E" };
        // The last ctrl click leaves the anchor on B, so shift:D covers B to D. A stays because
        // the range is added; a range that replaced the selection would leave B, C and D.
        QTest::newRow("ctrl A and B then shift D keeps A and adds B to D")
            << QStringList { "ctrl:A", "ctrl:B", "shift:D" } << QStringList { "A", "B", "C", "D" } << QStringList {};
        // A is added, C is added, then the second click on A takes it out again, which leaves C.
        QTest::newRow("meta toggles as ctrl does")
            << QStringList { "meta:A", "meta:C", "meta:A" } << QStringList { "C" } << QStringList {};
        // With A selected, the plain click on C adds C and the one on A removes A. Nothing opens,
        // since the selection is not empty at either click.
        QTest::newRow("with a selection a plain click toggles instead of opening")
            << QStringList { "ctrl:A", "plain:C", "plain:A" } << QStringList { "C" } << QStringList {};
    }

    void clicksFollowTheTapRules()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, opened);
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        QList<DriveItem> items;
        for (const QString& name : QStringList { "A", "B", "C", "D", "E", "F", "G" })
            items.append(gridItem(name));
        grid.setFolder(items, true);
        QSignalSpy opens(&grid, &FilesGridView::openRequested);
        // A word missing from this table would give no modifier at all, so a misspelt one in a row
        // would count as a plain click.
        const QHash<QString, Qt::KeyboardModifiers> modifiers { { "plain", Qt::NoModifier },
            { "shift", Qt::ShiftModifier }, { "ctrl", Qt::ControlModifier }, { "meta", Qt::MetaModifier } };
        for (const QString& click : clicks) {
            // "shift:E" becomes "shift" and "E", that is a click on the card "id-E" with Shift
            // held.
            const QStringList parts = click.split(QLatin1Char(':'));
            clickCard(grid, QStringLiteral("id-") + parts.at(1), modifiers.value(parts.at(0)));
        }
        QStringList names;
        for (const DriveItem& item : selection.state().items())
            names.append(item.name);
        names.sort();
        QCOMPARE(names, selected);
        QStringList openedNames;
        // The signal's first argument is the item itself, carried in a QVariant.
        for (const QList<QVariant>& open : opens)
            openedNames.append(open.first().value<DriveItem>().name);
        QCOMPARE(openedNames, opened);
    }

    // The second click of a double click that opened a folder lands on the folder shown
    // in its place: it opens nothing more.
    void doubleClickOpensOnce()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        grid.setFolder({ gridItem(QStringLiteral("A"), ItemKind::Folder), gridItem(QStringLiteral("B")) }, true);
        QSignalSpy opens(&grid, &FilesGridView::openRequested);
        // Plays the part of the page: the folder is replaced inside the signal, while the first
        // click is still being handled. The capture gives grid a new name binding because a
        // structured binding cannot be captured by name in C++17.
        connect(&grid, &FilesGridView::openRequested, &grid, [&grid = grid] {
            grid.setFolder({ gridItem(QStringLiteral("Dedans"), ItemKind::Folder) }, false);
        });
        // Taken before the first click, since the card of A no longer exists after it.
        const QPoint at = grid.cardRect(QStringLiteral("id-A")).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opens.size(), 1);
        // The second click must not fall back to selecting either.
        QCOMPARE(selection.count(), 0);
    }

    // A file dropped on a sibling folder is moved there; a folder is refused on itself.
    void dropOnSiblingFolderMoves()
    {
        FilesGridView* grid = openGridPage(1200);
        QVERIFY(grid);
        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        const DriveItem documents = shown(QStringLiteral("Documents"));
        const QPoint onDocuments = grid->cardRect(documents.id).center();
        // The two refusals, a folder on itself and a file on another file, come before the valid
        // drop, so that the requests can be checked for both at the end.
        QVERIFY(!dropOn(*grid, documents.id, onDocuments));
        QVERIFY(!dropOn(*grid, photo.id, grid->cardRect(shown(QStringLiteral("Teaser.mp4")).id).center()));
        QVERIFY(dropOn(*grid, photo.id, onDocuments));
        // The request leaves after the drop has returned, so it is waited for and not expected at
        // once.
        QVERIFY(waitUntil([&] {
            return !f->files->service.requestsTo("PATCH", QStringLiteral("/api/v1/drives/d1/items/") + photo.id)
                        .isEmpty();
        }));
        const RecordedRequest patch
            = f->files->service.requestsTo("PATCH", QStringLiteral("/api/v1/drives/d1/items/") + photo.id).first();
        // A move is an update of the item's parent: the photo's new parent is the id of the folder
        // it was dropped on.
        QCOMPARE(patch.jsonObject().value(QStringLiteral("parentId")).toString(), documents.id);
        QVERIFY(
            toastMessages(f->page.get()).contains(QStringLiteral("Deplacement de « Plage.jpg » vers « Documents »…")));
        // Checked last, once the event loop has run for the photo's request, so that a request
        // caused by the refused drop would have had its chance to appear.
        QVERIFY(
            f->files->service.requestsTo("PATCH", QStringLiteral("/api/v1/drives/d1/items/") + documents.id).isEmpty());
    }

    // The side panel's "Supprimer" sends the deletion at once, without a question (the
    // items go to the trash, whence they come back), and clears the selection.
    void sidePanelDeleteSendsAtOnce_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("one file") << QStringList { "Plage.jpg" } << QStringList { "Renommer", "Supprimer" };
        QTest::newRow("two items") << QStringList { "Plage.jpg", "Documents" }
                                   << QStringList { "Supprimer", "Annuler" };
    }
    void sidePanelDeleteSendsAtOnce()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, actions);
        // At this width the side panel is docked next to the grid;
        // detailsFromTheMenuAndClosingOnDeletion uses 1100 px to get the dialog instead.
        QVERIFY(openGridPage(1400));
        auto* side = f->page->findChild<QWidget*>(QStringLiteral("filesDetailSidePanel"));
        QVERIFY(side && side->isVisible());
        // The selection starts empty, so toggling adds the items one by one. The panel passes
        // through other states on the way, hence the wait for the exact labels below.
        for (const QString& name : names)
            f->page->selection().toggle(shown(name));
        const auto labels = [&] {
            QStringList texts;
            for (QAbstractButton* tile : panelActions(side))
                texts.append(tile->text());
            return texts;
        };
        QVERIFY(waitUntil([&] { return labels() == actions; }));
        // Counts both forms of deletion, a DELETE on one item and a batch request, so the test
        // does not depend on which of them the page picks for a given number of items.
        const auto deletions = [&] {
            int count = 0;
            for (const RecordedRequest& request : f->files->service.requests())
                count += request.method == "DELETE" || request.path.endsWith(QStringLiteral(":batchDelete")) ? 1 : 0;
            return count;
        };
        // The index is taken from the expected labels, which is valid because the wait above found
        // the tiles in that same order: 1 for one file, 0 for two items.
        QAbstractButton* remove = panelActions(side).at(actions.indexOf(QStringLiteral("Supprimer")));
        QTest::mouseClick(remove, Qt::LeftButton);
        // Checked without a wait: the selection is cleared during the click itself, before the
        // service has answered.
        QCOMPARE(f->page->selection().count(), 0);
        QVERIFY(!f->page->window()->findChild<AppDialog*>());
        QVERIFY(waitUntil([&] { return deletions() > 0; }));
        // Asked a second time after the request, in case a dialog came up only later.
        QVERIFY(!f->page->window()->findChild<AppDialog*>());
    }

    // Deleting the selection (the Delete key, the bar's "Supprimer") names one item in the
    // title; the text speaks of the items in the plural whatever their number.
    void theSelectionDeleteQuestionFollowsTheCount_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("opening");
        QTest::newRow("one file") << QStringList { "Plage.jpg" } << QStringLiteral("Supprimer \"Plage.jpg\"?")
                                  << QStringLiteral("Les elements seront deplaces vers la corbeille");
        QTest::newRow("two items") << QStringList { "Plage.jpg", "Documents" }
                                   << QStringLiteral("Supprimer 2 elements?")
                                   << QStringLiteral("Les elements seront deplaces vers la corbeille");
    }
    void theSelectionDeleteQuestionFollowsTheCount()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, title);
        QFETCH(QString, opening);
        QVERIFY(openGridPage(1200));
        for (const QString& name : names)
            f->page->selection().toggle(shown(name));
        f->page->actions().deleteSelected();
        AppDialog* dialog = nullptr;
        // The predicate stores what it finds in dialog at each poll, so the pointer is set when
        // the wait succeeds. Visibility is asked only once a dialog exists.
        QVERIFY(waitUntil([&] { return (dialog = f->page->window()->findChild<AppDialog*>()) && dialog->isVisible(); }));
        // The label's text may hold zero width spaces, which cannot be seen but would make the
        // comparison fail, so they are taken out first.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text().remove(QChar(0x200B)), title);
        const QString message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
        // Only the beginning is compared; on failure the whole message is printed.
        QVERIFY2(message.startsWith(opening), qPrintable(message));
        static_cast<QAbstractButton*>(dialog->actions().first())->click();
    }

    // On a window too narrow to dock them, the item menu's "Activité" opens the details
    // dialog on its activity tab; the panel closes when its item is deleted.
    void detailsFromTheMenuAndClosingOnDeletion()
    {
        QVERIFY(openGridPage(1100));
        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        // The action is sent straight to the handler below, without a menu, so this check makes
        // sure that the menu would offer it.
        QVERIFY(f->page->actions().availableItemActions().contains(ItemAction::showActivity));
        f->page->actions().onItemAction(photo, ItemAction::showActivity);
        DetailsDialog* dialog = nullptr;
        // The dialog is a separate window and not a child of the page. The loop keeps the first
        // one it meets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            dialog = dialog ? dialog : qobject_cast<DetailsDialog*>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->panel()->currentTab(), 3);
        // An index beyond the tabs is held within range: asked for 9, the panel goes to 6.
        dialog->panel()->setInitialTabIndex(9);
        QCOMPARE(dialog->panel()->currentTab(), 6);
        // The window behind it is dimmed while it shows, as behind every dialog.
        const auto backdrop = [&] { return f->page->window()->findChild<QWidget*>(QStringLiteral("detailsDialogBackdrop")); };
        // The lambda searches again at each call, so it never holds on to a backdrop that has been
        // deleted, and can report its absence at the end.
        QVERIFY(backdrop() && backdrop()->isVisible());
        QCOMPARE(backdrop()->geometry(), f->page->window()->rect());
        // Becomes null by itself when the dialog is deleted. The wait below can thus accept a
        // deleted dialog as well as a hidden one without touching a dead object.
        QPointer<DetailsDialog> alive(dialog);
        // Sent to the bloc and not through the dialog, which therefore has to learn of the
        // deletion from outside in order to close.
        f->files->bloc->add(DeleteRequested { photo });
        QVERIFY(waitUntil([&] { return !alive || !alive->isVisible(); }));
        QVERIFY(!backdrop());
    }

    // Several selected items are summed up by number and size, with the folders left out of the
    // size but mentioned. Three files of 2048 bytes make 6144, shown as 6.0 KB; with the two
    // folders it would have been 10240, or 10.0 KB.
    void detailsPanelSummarisesASelection()
    {
        QList<DriveItem> selected { gridItem(QStringLiteral("a")), gridItem(QStringLiteral("b")),
            gridItem(QStringLiteral("c")), gridItem(QStringLiteral("D"), ItemKind::Folder),
            gridItem(QStringLiteral("E"), ItemKind::Folder) };
        DetailsPanelInput input;
        input.selectedItems = selected;
        DetailsPanel panel(input, nullptr, nullptr);
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("selectionCount"))->text(),
            QStringLiteral("5 elements selectionnes"));
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("selectionSize"))->text(),
            QStringLiteral("Taille totale : 6.0 KB (hors 2 dossiers)"));
        // One selected item is not a summary. With no other field of the input set, the panel
        // falls back to its placeholder.
        input.selectedItems = selected.mid(0, 1);
        DetailsPanel single(input, nullptr, nullptr);
        QVERIFY(single.findChild<QLabel*>(QStringLiteral("detailsPlaceholder")));
    }

    // Arrows move the current card by column and row, Shift extends the selection from
    // the anchor, Enter clicks the current card and Space toggles it.
    void keyboardMovesByRowAndColumn()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        QList<DriveItem> items;
        for (const QString& name : QStringList { "A", "B", "C", "D", "E", "F" })
            items.append(gridItem(name));
        // Four columns give the rows A B C D and E F, on which the moves below are traced.
        grid.setFolder(items, true);
        QCOMPARE(grid.columnCount(), 4);
        QSignalSpy opened(&grid, &FilesGridView::openRequested);
        // An unset current card reads as an empty string, so a comparison fails with a readable
        // message.
        const auto current = [&view = grid] { return view.currentItemId().value_or(QString()); };

        // With no current card yet, the first arrow goes to the first card instead of moving past
        // it.
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(current(), QStringLiteral("id-A"));
        // Right leads from A to B, then Down moves one row, four places on, to F.
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("id-F"));
        // There is no third row, so the current card stays on F; it neither wraps round nor leaves
        // the grid.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("id-F"));
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(current(), QStringLiteral("id-B"));
        // Plain arrows move the current card without selecting anything.
        QCOMPARE(selection.count(), 0);
        // The range runs from B, where the plain arrows stopped, to C, and takes in both ends.
        QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(selection.contains(QStringLiteral("id-B")) && selection.contains(QStringLiteral("id-C")));
        QCOMPARE(selection.count(), 2);
        // C is the current card after the extension, so Space removes C and leaves B selected.
        // That remaining selection is why Enter toggles below.
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(!selection.contains(QStringLiteral("id-C")));
        // Enter is a click on the current card: it toggles while a selection is in
        // progress and opens once there is none.
        QTest::keyClick(&grid, Qt::Key_Return);
        QVERIFY(selection.contains(QStringLiteral("id-C")));
        QCOMPARE(opened.size(), 0);
        selection.clear();
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<DriveItem>().id, QStringLiteral("id-C"));

        // Its item gone from the folder, the current card is the one that took its place.
        items.removeAt(2);
        // C stood at index 2; with it gone the list is A, B, D, E, F and index 2 is D. Right then
        // goes to index 3, which is E.
        grid.setFolder(items, true);
        QCOMPARE(current(), QStringLiteral("id-D"));
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(current(), QStringLiteral("id-E"));
    }

    // Tab and Shift+Tab move the current card in the grid's order.
    void tabMovesBetweenCards()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        grid.setFolder({ gridItem(QStringLiteral("A")), gridItem(QStringLiteral("B")) }, true);
        // Keyboard focus takes effect only in an active window, and activation is up to the window
        // system, so it is waited for before the focus is set.
        grid.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.window()));
        grid.setFocus();
        const auto current = [&view = grid] { return view.currentItemId().value_or(QString()); };
        QTest::keyClick(&grid, Qt::Key_Tab);
        QCOMPARE(current(), QStringLiteral("id-A"));
        QTest::keyClick(&grid, Qt::Key_Tab);
        QCOMPARE(current(), QStringLiteral("id-B"));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(current(), QStringLiteral("id-A"));
        QCOMPARE(selection.count(), 0);
    }

    // A card's name area is narrower than most names: the rename field shows the whole
    // name without scrolling it off its start, and stays inside the view.
    void renameFieldShowsTheWholeName()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        const DriveItem folder = gridItem(QStringLiteral("Projets 2027 du service commercial"), ItemKind::Folder);
        grid.setFolder({ folder, gridItem(QStringLiteral("A.pdf")) }, true);
        // The field exists only while an item is being renamed, so the id is set before the field
        // is asked for.
        grid.setRenamingItemId(folder.id);
        InlineRenameField* field = grid.renameField();
        QVERIFY(field && field->isVisible());
        QVERIFY(field->width() >= field->preferredWidth());
        // A wider field could run past the edge of the view, so its rectangle is checked in
        // viewport coordinates.
        QVERIFY(grid.viewport()->rect().contains(field->geometry()));
    }

    // Holding a card opens its menu with no position, and the release opens nothing.
    void longPressOpensTheMenu()
    {
        ShownGrid shown(f->files->deletions);
        auto [viewMode, selection, grid] = shown.parts();
        grid.setFolder({ gridItem(QStringLiteral("A")) }, true);
        QSignalSpy opened(&grid, &FilesGridView::openRequested);
        QSignalSpy menus(&grid, &FilesGridView::contextMenuRequested);
        // Away from the screen's corner, so that the window's corner is not the screen's.
        grid.window()->move(120, 80);
        // The window system applies the move later. Until the corner differs from (0, 0), the
        // position expected below would equal a default QPoint and the comparison would prove
        // nothing.
        QVERIFY(waitUntil([&] { return grid.window()->mapToGlobal(QPoint(0, 0)) != QPoint(); }));
        const QPoint at = grid.cardRect(QStringLiteral("id-A")).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
        // The button stays down during the wait. The 5000 ms are only an upper limit: wait returns
        // as soon as the signal comes.
        QVERIFY(menus.wait(5000));
        // A menu asked for without a pointer position is placed at the window's top left corner;
        // the position is the signal's second argument.
        QCOMPARE(menus.first().at(1).toPoint(), grid.window()->mapToGlobal(QPoint(0, 0)));
        // Without the long press, this release would complete a click and open the item.
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(menus.size(), 1);
    }

    // The page marks the items kept on this device as the pinned ids change.
    void pinnedItemsShowOnTheirCards()
    {
        PinnedIds pinned;
        // Set before the page is shown, so that the page is built with this source of pinned ids.
        f->pinnedItems = &pinned;
        FilesGridView* grid = openGridPage(1200);
        QVERIFY(grid);
        const DriveItem photo = shown(QStringLiteral("Plage.jpg"));
        const QRect card = grid->cardRect(photo.id);
        // The badge's place is computed from the card's real rectangle, not from fixed pixels. The
        // density is compact because the page shows the root of the drive.
        const ItemCard::Geometry geometry = ItemCard::geometry(QRectF(card), ItemCardDensity::compact, {});
        const QPoint badge
            = ItemCard::badges(photo, geometry, ItemCardDensity::compact, {}).availability.center().toPoint();
        const auto tooltip = [&] {
            // Sending the help event directly avoids the delay Qt puts before a tooltip. It needs
            // the same point twice, in the viewport and on the screen.
            QHelpEvent help(QEvent::ToolTip, badge, grid->viewport()->mapToGlobal(badge));
            QApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::text();
        };
        QCOMPARE(tooltip(), QStringLiteral("En ligne uniquement"));
        pinned.set({ photo.id });
        // No wait between publishing and asking: the grid has to know the new ids by the time set
        // returns.
        QCOMPARE(tooltip(), QStringLiteral("Gardé sur cet appareil (hors ligne)"));
    }

    // Fill, border and hover cluster fade from where they stand; reduced motion jumps.
    void cardsFadeUnlessMotionIsReduced()
    {
        // The setting is shared by the whole program, so its value is kept here and put back on
        // the last line.
        const bool reduced = Motion::reduced();
        Motion::setReduced(false);
        CardTransitions transitions;
        const ItemCard::Look rest = ItemCard::restingLook({});
        ItemCard::Flags hoveredFlags;
        hoveredFlags.hovered = true;
        const ItemCard::Look hovered = ItemCard::restingLook(hoveredFlags);
        // Stands for one repaint of a card with the id "a". The look is asked for between
        // beginPaint and endPaint, and what comes back is the look to draw now, which may still be
        // on its way to the target.
        const auto paint = [&transitions](const ItemCard::Look& target) {
            transitions.beginPaint();
            const ItemCard::Look look = transitions.look(QStringLiteral("a"), target);
            transitions.endPaint();
            return look;
        };
        // A card seen for the first time has nothing to fade from, so it takes its target at once.
        QCOMPARE(paint(rest), rest);
        // The first repaint after the target changed must still differ from it, otherwise the card
        // would have jumped.
        QVERIFY(paint(hovered) != hovered);
        QVERIFY(transitions.running());
        // Repaints until the fade arrives, and also requires that the transitions then stop, since
        // an animation left running would keep the grid repainting.
        QVERIFY(waitUntil([&] { return paint(hovered) == hovered && !transitions.running(); }));
        Motion::setReduced(true);
        // From hovered back to rest in a single repaint, with nothing left running.
        QCOMPARE(paint(rest), rest);
        QVERIFY(!transitions.running());
        Motion::setReduced(reduced);
    }
};

// The test class has Q_OBJECT inside a source file, so the code moc generates for it must be
// included after the class, as the last line does.
KORVANE_TEST(FilesGridViewTest)

#include "files_grid_view_test.moc"

/*
 * Drives the files page and its menus, rename field, drag handling, snackbars and destination
 * picker as live Qt widgets, and checks both what the user sees and which requests reach an
 * in-process fake service. Qt Test rebuilds the page fixture around each test function and data
 * row, so state never carries from one to the next. A typical test replaces the fixture's
 * callbacks with recording ones, shows the page, waits for the root listing, then acts through
 * mouse, keyboard, menu or bloc signal and waits for the result. Results that arrive over the
 * event loop are polled with waitUntil, while those compared directly are expected to be
 * synchronous. The recording coroutines near the top stand for the dialogs and services that the
 * page calls out to.
 */
#include "design_system/controls/app_dialog.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/presentation/breadcrumbs_bar.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/details_panel.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/files/presentation/inline_rename_field.h"
#include "features/files/presentation/item_drag.h"
#include "features/files/presentation/move_item_dialog.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/files/presentation/secondary_item_action.h"
#include "features/files/presentation/undo_snackbar.h"
#include "page_fixture.h"
#include "shared_models/failure.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QDragEnterEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QListView>
#include <QModelIndex>
#include <QRect>
#include <QSize>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Lets ItemAction travel through QVariant, which Qt Test uses to hold data columns. The "action"
// column of secondaryActionsRunTheSharedActions depends on it.
Q_DECLARE_METATYPE(korvane::ItemAction)

namespace {

// Matches the display text exactly and returns the first such row, or -1 when the name is not
// listed. The tests use the -1 as a wait condition for asynchronous listings. Wait for the name
// before turning the result into an index, because row -1 gives an invalid index whose visual
// rectangle is empty, and a click aimed there would miss.
int rowOf(QListView* rows, const QString& name)
{
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        if (rows->model()->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

// Returns the labels in the order findChildren yields the entries. An absent or invisible popup
// gives an empty list, the same answer as a menu whose entries are hidden, so callers that need to
// tell the two apart check the popup first.
QStringList menuLabels(QWidget* window)
{
    QStringList labels;
    auto* popup = window->findChild<ActionMenuPopup*>();
    if (!popup || !popup->isVisible())
        return labels;
    for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
        // Tests the explicit hidden flag and not isVisible(), so an entry is dropped because it
        // was itself hidden and not because some ancestor is off screen.
        if (!entry->isHidden())
            labels.append(entry->text());
    }
    return labels;
}

// Reads the messages of the toasts that are active at the moment of the call. Code that expects a
// toast after an asynchronous step therefore polls this inside waitUntil.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(window)->active())
        texts.append(toast->spec().message);
    return texts;
}

// Finds a picker row by its accessible name and skips rows that are hidden. Null covers both a
// folder that has not loaded yet and one whose parent was collapsed, so the tests wait on this to
// see a level open or close. The result may be stale after the tree redraws, so look the row up
// again after each step.
QWidget* folderRowNamed(QWidget* tree, const QString& folderName)
{
    for (QWidget* row : tree->findChildren<QWidget*>(QStringLiteral("moveFolderRow"))) {
        if (row->accessibleName() == folderName && !row->isHidden())
            return row;
    }
    return nullptr;
}

// Stands for a dialog in which the user changed something: the true it returns is what makes the
// page list the folder again. It has no suspension point, so the item is recorded during the call
// itself. The list is passed as a raw pointer and must outlive the call, while the item is a copy
// held by the coroutine.
QCoro::Task<bool> recordShareRequest(QList<DriveItem>* asked, DriveItem item)
{
    asked->append(item);
    co_return true;
}

// Records the target before it may throw, so a test can see that the request was made even when it
// is refused. The exception does not leave the call: it is stored in the task and reaches whoever
// awaits it. The shared pointer is taken by value so that the list lives as long as the coroutine.
QCoro::Task<> recordStar(std::shared_ptr<QStringList> asked, QString target, bool refused)
{
    asked->append(target);
    if (refused)
        throw ServerFailure(QStringLiteral("Refusé"));
    co_return;
}

// Stands for a dialog closed without a change, hence the false, where recordShareRequest returns
// true. The kind prefix lets one list serve several dialogs: opening the share dialog on an item
// with id 7 records "share:7", and the link dialog "link:7".
QCoro::Task<bool> recordDialog(std::shared_ptr<QStringList> opened, QString kind, DriveItem item)
{
    opened->append(kind + QStringLiteral(":") + item.id);
    co_return false;
}

// The star call without a record, for the test that judges the outcome by the toast or the error
// alone. As in recordStar, the failure travels inside the task.
QCoro::Task<> starOrRefuse(bool refused)
{
    if (refused)
        throw ServerFailure(QStringLiteral("Refusé"));
    co_return;
}

// Every item comes back but the refused ones.
QCoro::Task<TrashRestoreReport> recordRestore(std::shared_ptr<QStringList> asked, QList<DriveItem> items, int refused)
{
    // Records the refused items too, since the caller asked for them as well. The test can then
    // wait until this list is as long as the list of deleted items, whatever the outcome.
    for (const DriveItem& item : items)
        asked->append(item.id);
    TrashRestoreReport report;
    // Counts what came back: two items with one refused give restored = 1 together with a failure,
    // and one item refused gives restored = 0 with a failure. Keep refused at or below the number
    // of items, or the count turns negative.
    report.restored = int(items.size()) - refused;
    if (refused > 0)
        report.failure = ServerFailure(QStringLiteral("Refusé"));
    co_return report;
}

// Hands every row to the list's own tile and keeps where the view drew each one.
class DrawnRows : public QStyledItemDelegate {
public:
    // The parent is the owner of this delegate, and the tile is borrowed. The view does not take
    // ownership of a delegate set on it, so without a parent the object would leak.
    DrawnRows(FileListTile* tile, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_tile(tile)
    {
    }
    // Row number to the rectangle of its latest paint, in viewport coordinates. Entries are
    // overwritten and not cleared, so a row that has scrolled away or moved keeps its old
    // rectangle until a test removes it.
    QHash<int, QRect> painted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // paint() is const in Qt's interface, yet this record has to change during it. The cast is
        // valid because the test creates the delegate as a non-const object.
        const_cast<DrawnRows*>(this)->painted.insert(index.row(), option.rect);
        m_tile->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_tile->sizeHint(option, index);
    }
    // Mouse handling goes to the tile with the option the view supplies, unchanged. Without this
    // forwarding the wrapper would swallow the tile's own reaction to clicks, and the test would
    // measure the wrapper instead of the list.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        return m_tile->editorEvent(event, model, option, index);
    }

private:
    // Borrowed, not owned. It must stay alive for as long as the view uses this delegate.
    FileListTile* m_tile;
};

} // namespace

// Menus, in-place renaming and the destination picker on real widgets, against the
// fake service.
class ItemActionsUiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageFixture> f;

    // Shows the page, picks the drive and waits until "Documents" is listed, which stands for the
    // root listing having arrived. Returns false on timeout, so callers wrap it in QVERIFY. Tests
    // that replace a fixture callback or switch do so before this call. Those that need a given
    // width or a real window repeat these steps themselves.
    bool openPage()
    {
        f->showPage();
        f->selectDrive();
        return waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; });
    }

    // Looks in the listing that is loaded now, so the answer changes once another folder is
    // opened. An unknown name gives a default DriveItem with an empty id, which the crumb test
    // uses as its wait condition. Call it only after a listing has arrived, because loaded() is
    // dereferenced directly.
    DriveItem itemNamed(const QString& name) const
    {
        for (const DriveItem& item : f->files->loaded()->items) {
            if (item.name == name)
                return item;
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. A failed QVERIFY
    // here skips the test body, so the tests can rely on a started fixture.
    void init()
    {
        f = std::make_unique<PageFixture>();
        QVERIFY(f->start());
    }
    // Runs after each row, also after a failed one. Many callbacks in the fixture capture locals
    // of the test by reference, and those locals are already gone here, so teardown must not call
    // these callbacks.
    void cleanup() { f.reset(); }

    void renameFieldPreselectsTheStem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        // The cut is at the last dot: "archive.tar.gz" leaves "archive.tar" selected, so typing
        // replaces the name and keeps ".gz".
        QTest::newRow("two dots") << "archive.tar.gz"
                                  << "archive.tar";
        // A dot in first position starts no extension. Cutting there would leave nothing selected,
        // so the whole name is.
        QTest::newRow("leading dot") << ".env"
                                     << ".env";
        QTest::newRow("no dot") << "README"
                                << "README";
    }
    // The selection is set by the constructor: the field is neither shown nor focused before it is
    // read.
    void renameFieldPreselectsTheStem()
    {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        InlineRenameField field(name);
        QCOMPARE(field.editor()->selectedText(), selected);
    }

    // Enter submits a changed name, trimmed; an empty or unchanged one cancels; a name
    // that would act as a path sends nothing and keeps the field open with the reason.
    void renameFieldSubmitsCancelsOrRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("submitted");
        // The "submitted" column stays empty for rows that submit nothing, and the test reads it
        // only when a submission happened.
        QTest::newRow("path separator") << "a/b" << "refused" << "";
        QTest::newRow("dot dot") << ".." << "refused" << "";
        QTest::newRow("empty") << "" << "cancelled" << "";
        QTest::newRow("spaces only") << "   " << "cancelled" << "";
        QTest::newRow("unchanged") << "notes.pdf" << "cancelled" << "";
        // Trimming comes before the comparison with the old name: "  notes.pdf " becomes
        // "notes.pdf", equals the original and cancels. In the same way three spaces become an
        // empty name and cancel too.
        QTest::newRow("unchanged with spaces") << "  notes.pdf " << "cancelled" << "";
        QTest::newRow("trimmed new name") << "  rapport.pdf  " << "submitted" << "rapport.pdf";
    }
    // Checks the three outcomes as mutually exclusive: a row expects exactly one signal or, when
    // refused, none. All of it is read right after the key press, so the field has to decide
    // synchronously.
    void renameFieldSubmitsCancelsOrRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        QFETCH(QString, submitted);
        QWidget host;
        auto* field = new InlineRenameField(QStringLiteral("notes.pdf"), &host);
        host.show();
        QSignalSpy submits(field, &InlineRenameField::submitted);
        QSignalSpy cancels(field, &InlineRenameField::cancelled);
        field->editor()->setText(typed);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(cancels.size(), outcome == QLatin1String("cancelled") ? 1 : 0);
        QCOMPARE(submits.size(), outcome == QLatin1String("submitted") ? 1 : 0);
        // Refusal is the one outcome that leaves the field unfinished, and it comes with a
        // message. Submitting and cancelling both finish the field and leave the message empty.
        QCOMPARE(field->isFinished(), outcome != QLatin1String("refused"));
        QCOMPARE(field->message().isEmpty(), outcome != QLatin1String("refused"));
        if (!submits.isEmpty())
            QCOMPARE(submits.first().at(0).toString(), submitted);
    }

    // A field has several ways to end: Enter, loss of focus and Escape. Once Enter has reported
    // the name, the two others that follow must add nothing, otherwise one rename would be sent
    // twice or be cancelled after it was sent.
    void renameFieldReportsOnce()
    {
        QWidget host;
        auto* field = new InlineRenameField(QStringLiteral("notes.pdf"), &host);
        auto* other = new QLineEdit(&host);
        host.show();
        // Focus changes reach widgets only in an active window. Without this, moving the focus
        // further down would not produce the loss of focus that the test is about.
        QApplication::setActiveWindow(&host);
        field->editor()->setFocus();
        QSignalSpy submits(field, &InlineRenameField::submitted);
        QSignalSpy cancels(field, &InlineRenameField::cancelled);
        field->editor()->setText(QStringLiteral("rapport.pdf"));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        // Takes the focus away from the field after it has finished. The Escape that follows is
        // still sent straight to the editor, although it no longer has the focus.
        other->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        QCOMPARE(submits.size(), 1);
        QCOMPARE(cancels.size(), 0);
    }

    // Where the window watches for its ways back, Escape in the field still cancels the
    // rename, and the name typed is neither cleared nor taken as a way back.
    void escapeCancelsTheRenameUnderTheBackKeys()
    {
        QWidget host;
        int backs = 0;
        // The handler counts its calls and claims to have dealt with the key, so if Escape were
        // taken as a way back, backs would be 1 and the field would not see the key.
        BackKeys::attach(&host, [&backs] {
            ++backs;
            return true;
        });
        auto* field = new InlineRenameField(QStringLiteral("notes.pdf"), &host);
        host.show();
        QApplication::setActiveWindow(&host);
        field->editor()->setFocus();
        QSignalSpy cancels(field, &InlineRenameField::cancelled);
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        QCOMPARE(cancels.size(), 1);
        // The editor still holds the original name, so Escape did not fall through to a handler
        // that clears the text.
        QCOMPARE(field->editor()->text(), QStringLiteral("notes.pdf"));
        QCOMPARE(backs, 0);
    }

    // Places menu cards in an 800 by 600 window. The expected rectangles show the rule: the card's
    // corner goes at the pointer, and the card is pushed back so that 8 pixels stay free at the
    // edges.
    void menuStaysInsideTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QRect>("expected");
        const int item = int(ActionMenuPopup::Kind::Item);
        const int selection = int(ActionMenuPopup::Kind::Selection);
        QTest::newRow("room enough") << item << QPoint(100, 100) << 3 << QRect(100, 100, 280, 148);
        // The card is 280 by 148, so its furthest corner is x = 800 - 280 - 8 = 512 and y = 600 -
        // 148 - 8 = 444. The pointer at 790, 590 lies beyond both, so both coordinates are pulled
        // back.
        QTest::newRow("bottom-right corner") << item << QPoint(790, 590) << 3 << QRect(512, 444, 280, 148);
        // Nineteen entries need more than the window offers, so the height is capped at 600 - 2 *
        // 8 = 584 and the top goes to 8. The x of 10 is kept, because the card fits sideways.
        QTest::newRow("taller than the window") << item << QPoint(10, 10) << 19 << QRect(10, 8, 280, 584);
        // A count of -1 stands for a card that is still loading. It is 300 by 80 here, which gives
        // x = 800 - 300 - 8 = 492 and y = 600 - 80 - 8 = 512.
        QTest::newRow("selection, loading") << selection << QPoint(700, 580) << -1 << QRect(492, 512, 300, 80);
        // The left edge is held as well: a pointer at x = 0 still gives a card at x = 8.
        QTest::newRow("selection, taller than the window")
            << selection << QPoint(0, 300) << 14 << QRect(8, 8, 300, 584);
    }
    void menuStaysInsideTheWindow()
    {
        QFETCH(int, kind);
        QFETCH(QPoint, pointer);
        QFETCH(int, entries);
        QFETCH(QRect, expected);
        // Data columns hold plain integers here, so a negative count is turned into the empty
        // optional that placeCard takes for a card without known entries.
        const std::optional<int> count = entries < 0 ? std::nullopt : std::optional<int>(entries);
        QCOMPARE(ActionMenuPopup::placeCard(ActionMenuPopup::Kind(kind), pointer, QSize(800, 600), count), expected);
    }

    // A right "comment" shows no entry that needs "edit"; a failed lookup keeps the
    // entries that need nothing, after the loading form.
    void itemMenuFollowsTheRight_data()
    {
        // A whole fake response is used as a data column, so each row can choose its own status,
        // body and delay.
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("labels");
        // The 30 ms delay keeps the answer away long enough for the loading form to be checked
        // first. The labels hold no share, star or shortcut entry, because this test sets none of
        // the fixture's hooks for them.
        QTest::newRow("manage") << FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }).withDelay(30)
                                << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité",
                                       "Renommer", "Deplacer vers...", "Dupliquer", "Copier vers...", "Supprimer" };
        QTest::newRow("comment")
            << FakeResponse::data(QJsonObject { { "effectivePermission", "COMMENT" } }).withDelay(30)
            << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
        QTest::newRow("403") << FakeResponse::error(403, "Interdit").withDelay(30)
                             << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
        // The field is present but is a boolean where the other rows send text. The menu treats it
        // like the failed lookup above and keeps the same four entries.
        QTest::newRow("unreadable") << FakeResponse::data(QJsonObject { { "effectivePermission", true } }).withDelay(30)
                                    << QStringList { "Ouvrir", "Sélectionner", "Afficher les détails", "Activité" };
    }
    void itemMenuFollowsTheRight()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, labels);
        QVERIFY(openPage());
        // The answer has to be registered before the menu opens, since opening it is what asks for
        // the resolved right.
        f->files->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved"), answer);
        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Documents")), f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        // Read without turning the event loop: the popup has to exist and be in its loading form
        // as soon as the call returns. A later check could find the answer already applied.
        QVERIFY(popup->isLoading());
        QVERIFY(popup->findChild<QWidget*>(QStringLiteral("menuLoading")));
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QCOMPARE(menuLabels(f->page->window()), labels);
    }

    // "Créer un raccourci" asks the service for "<name> (raccourci)" in the open folder,
    // letting it pick a free name; the folder is then listed again. A refusal is shown
    // and nothing is announced.
    void shortcutIsAskedInTheOpenFolder_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("created") << false;
        QTest::newRow("refused") << true;
    }
    void shortcutIsAskedInTheOpenFolder()
    {
        QFETCH(bool, refused);
        // Has to be set before the page is shown. With it the item menu offers the shortcut entry
        // that the test clicks.
        f->shortcuts = true;
        QVERIFY(openPage());
        const DriveItem budget = itemNamed(QStringLiteral("Rapport annuel.pdf"));
        const QString root = f->tree->rootId();
        const QString shortcuts = QStringLiteral("/api/v1/drives/d1/items/%1/shortcuts").arg(root);
        // The success body reuses an existing item of the fake tree, since the test looks at the
        // request, the toast and the new listing and not at the item returned.
        f->files->service.on("POST", shortcuts,
            refused ? FakeResponse::error(403, QStringLiteral("Interdit"))
                    : FakeResponse::data(f->tree->item(budget.id), 201));
        // Baseline for the refresh check at the end. It is taken after the page has loaded and
        // before the entry is clicked, so a higher count later can be put down to the action.
        const qsizetype listingsBefore = f->files->service.requestsTo("GET", f->tree->childrenPath(root)).size();

        f->page->actions().showItemOrSelectionMenu(budget, f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QVERIFY(menuLabels(f->page->window()).contains(QStringLiteral("Créer un raccourci")));
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            // Entries that the right does not allow stay in the popup as hidden buttons, so the
            // label alone is not enough to choose one. The loop stops after the click because
            // choosing an entry closes the popup that owns these buttons.
            if (entry->text() == QStringLiteral("Créer un raccourci") && !entry->isHidden()) {
                entry->click();
                break;
            }
        }
        QVERIFY(waitUntil([&] { return f->files->service.requestsTo("POST", shortcuts).size() == 1; }));
        const RecordedRequest request = f->files->service.requestsTo("POST", shortcuts).first();
        // Compares the whole body, so an additional field would fail the test as much as a missing
        // one.
        QCOMPARE(request.jsonObject(),
            (QJsonObject { { "name", "Rapport annuel.pdf (raccourci)" }, { "targetItemId", budget.id } }));
        QCOMPARE(request.queryItem(QStringLiteral("onConflict")), QStringLiteral("rename"));

        const QString announced = QStringLiteral("Raccourci vers « Rapport annuel.pdf » créé.");
        // In the refused case the test first waits for the error and then checks that no success
        // was announced. The other way round, the negative check would pass simply because nothing
        // had happened yet.
        if (refused) {
            QVERIFY(waitUntil([&] { return f->page->window()->findChild<ErrorSnackbar*>() != nullptr; }));
            QVERIFY(!toastTexts(f->page->window()).contains(announced));
            return;
        }
        QVERIFY(waitUntil([&] { return toastTexts(f->page->window()).contains(announced); }));
        QVERIFY(waitUntil([&] {
            return f->files->service.requestsTo("GET", f->tree->childrenPath(root)).size() > listingsBefore;
        }));
    }

    // "Partager…", "Lien public" and "Transférer la propriété" open their dialog on the
    // item; a change made there lists the folder again, and a transfer is announced.
    void shareEntriesOpenTheirDialogAndRefreshAfterAChange_data()
    {
        QTest::addColumn<QString>("entryLabel");
        QTest::addColumn<QString>("announced");
        // An empty announcement means that no toast text is checked for this row. The ownership
        // row is the one that expects a message.
        QTest::newRow("share") << "Partager…" << QString();
        QTest::newRow("public link") << "Lien public" << QString();
        QTest::newRow("ownership") << "Transférer la propriété" << "Propriété transférée avec succès.";
    }
    void shareEntriesOpenTheirDialogAndRefreshAfterAChange()
    {
        QFETCH(QString, entryLabel);
        QFETCH(QString, announced);
        // One list per dialog, each filled by its own callback, so opening the wrong dialog shows
        // up as an entry in the wrong list. They are captured by reference and live in this
        // function, which outlasts the waits below.
        QList<DriveItem> shared;
        QList<DriveItem> linked;
        QList<DriveItem> transferred;
        f->shareItem = [&shared](QWidget*, DriveItem item) { return recordShareRequest(&shared, std::move(item)); };
        f->openLinkSettings = [&linked](QWidget*, DriveItem item) { return recordShareRequest(&linked, std::move(item)); };
        f->transferOwnership
            = [&transferred](QWidget*, DriveItem item) { return recordShareRequest(&transferred, std::move(item)); };
        QVERIFY(openPage());
        const DriveItem report = itemNamed(QStringLiteral("Rapport annuel.pdf"));
        const QString root = f->tree->rootId();
        const qsizetype listingsBefore = f->files->service.requestsTo("GET", f->tree->childrenPath(root)).size();
        f->page->actions().showItemOrSelectionMenu(report, f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QVERIFY(menuLabels(f->page->window()).contains(entryLabel));
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == entryLabel && !entry->isHidden()) {
                entry->click();
                break;
            }
        }
        // Waits on the sum and not on the expected list, so a wrong dialog ends the wait at once
        // and fails the next check instead of running into a timeout. With a sum of 1 and one
        // entry in the expected list, the two others are empty.
        QVERIFY(waitUntil([&] { return shared.size() + linked.size() + transferred.size() == 1; }));
        const QList<DriveItem>& asked = entryLabel == QStringLiteral("Partager…") ? shared
            : entryLabel == QStringLiteral("Lien public")                      ? linked
                                                                                : transferred;
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().id, report.id);
        // Follows from recordShareRequest returning true. A dialog that reports no change gives
        // the page no such reason to list again.
        QVERIFY(waitUntil([&] {
            return f->files->service.requestsTo("GET", f->tree->childrenPath(root)).size() > listingsBefore;
        }));
        if (!announced.isEmpty())
            QVERIFY(waitUntil([&] { return toastTexts(f->page->window()).contains(announced); }));
    }

    // "Ajouter aux favoris" stars the item on the service and says so; a refusal shows
    // the error instead.
    void starAddsToFavorites_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("starred") << false;
        QTest::newRow("refused") << true;
    }
    void starAddsToFavorites()
    {
        QFETCH(bool, refused);
        // Shared with the coroutine through the callback's copy, so the record stays valid however
        // long the star task lives.
        auto asked = std::make_shared<QStringList>();
        f->starItem = [asked, refused](QString driveId, QString itemId) {
            // Joins drive and item as "d1/<item id>", so one comparison checks that both were
            // handed over, in the right order.
            return recordStar(asked, driveId + QLatin1Char('/') + itemId, refused);
        };
        QVERIFY(openPage());
        const DriveItem report = itemNamed(QStringLiteral("Rapport annuel.pdf"));
        f->page->actions().showItemOrSelectionMenu(report, f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == QStringLiteral("Ajouter aux favoris") && !entry->isHidden()) {
                entry->click();
                break;
            }
        }
        QVERIFY(waitUntil([&] { return asked->size() == 1; }));
        QCOMPARE(asked->first(), QStringLiteral("d1/") + report.id);
        const QString announced = QStringLiteral("« Rapport annuel.pdf » ajoute aux favoris");
        if (refused) {
            // Waits for the error first, so that the missing announcement is judged after the
            // refusal has been handled.
            QVERIFY(waitUntil([&] { return f->page->window()->findChild<ErrorSnackbar*>() != nullptr; }));
            QVERIFY(!toastTexts(f->page->window()).contains(announced));
        } else {
            QVERIFY(waitUntil([&] { return toastTexts(f->page->window()).contains(announced); }));
        }
    }

    // An office document's menu offers the online editor once the page has it, and the
    // entry hands that very item over; other files never show it.
    void officeDocumentsOpenInTheOnlineEditor()
    {
        QList<DriveItem> asked;
        // Setting this callback is what gives the page an online editor. The PDF below then shows
        // that the entry depends on the document as well, and not on the editor alone.
        f->openDocsEditor = [&asked](QWidget*, const DriveItem& item) { asked.append(item); };
        QVERIFY(openPage());
        const QString entryLabel = QStringLiteral("Editer (OnlyOffice / Collabora)");
        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Contrat cadre signé.pdf")), f->page->mapToGlobal(QPoint(50, 50)));
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QVERIFY(!menuLabels(f->page->window()).contains(entryLabel));
        popup->close();
        // Closing does not remove the popup from the window at once. Without this wait, the
        // findChild after the second opening could return the old popup.
        QVERIFY(waitUntil([&] { return f->page->window()->findChild<ActionMenuPopup*>() == nullptr; }));

        const DriveItem budget = itemNamed(QStringLiteral("Budget prévisionnel 2026.xlsx"));
        f->page->actions().showItemOrSelectionMenu(budget, f->page->mapToGlobal(QPoint(50, 50)));
        popup = f->page->window()->findChild<ActionMenuPopup*>();
        QVERIFY(popup);
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == entryLabel && !entry->isHidden()) {
                entry->click();
                break;
            }
        }
        QVERIFY(waitUntil([&] { return asked.size() == 1; }));
        QCOMPARE(asked.first().id, budget.id);
    }

    // Opening a file, an office document too, opens it (in the viewers); only "Editer"
    // starts an editing session. A folder opens in the list and hands nothing over.
    void openingNeverStartsAnEditingSession_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asked"); // "open", "edit" or "" (nothing handed over)
        // The expected value is the prefix that the recording callbacks put before the item's id,
        // so opening and editing the same file stay distinguishable.
        QTest::newRow("double click on a spreadsheet") << "double click" << "Budget prévisionnel 2026.xlsx" << "open";
        QTest::newRow("Entrée on a presentation") << "Entrée" << "Présentation client.pptx" << "open";
        QTest::newRow("menu Ouvrir on a spreadsheet") << "Ouvrir" << "Budget prévisionnel 2026.xlsx" << "open";
        QTest::newRow("click on a PDF") << "click" << "Contrat cadre signé.pdf" << "open";
        QTest::newRow("menu Editer on a spreadsheet")
            << "Editer (OnlyOffice / Collabora)" << "Budget prévisionnel 2026.xlsx" << "edit";
        QTest::newRow("double click on a folder") << "double click" << "Documents" << "";
    }
    void openingNeverStartsAnEditingSession()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(QString, asked);
        // Both callbacks write into this one list. Comparing the whole list at the end catches a
        // wrong callback, a second call and a wrong item together.
        QStringList handed;
        f->openFile = [&handed](QWidget*, const DriveItem& item) { handed << "open:" + item.id; };
        f->openDocsEditor = [&handed](QWidget*, const DriveItem& item) { handed << "edit:" + item.id; };
        QVERIFY(openPage());
        const DriveItem item = itemNamed(name);
        QListView* rows = f->rows();
        const QRect rect = rows->visualRect(rows->model()->index(rowOf(rows, name), 0));
        // Clicks a quarter of the row's width to the right of its centre: in a row 400 pixels wide
        // starting at 0, that is about x = 300.
        const QPoint at = rect.center() + QPoint(rect.width() / 4, 0);
        if (how == QLatin1String("click")) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("double click")) {
            // Its second click is not a second opening.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        } else if (how == QStringLiteral("Entrée")) {
            // Enter acts on the current row, so the row is made current first. That alone opens
            // nothing.
            rows->setCurrentIndex(rows->model()->index(rowOf(rows, name), 0));
            QTest::keyClick(rows, Qt::Key_Return);
        } else {
            f->page->actions().showItemOrSelectionMenu(item, rows->viewport()->mapToGlobal(at));
            auto* popup = f->page->window()->findChild<ActionMenuPopup*>();
            QVERIFY(popup);
            QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
            QAbstractButton* entry = nullptr;
            for (QAbstractButton* candidate : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                if (candidate->text() == how && !candidate->isHidden())
                    entry = candidate;
            }
            // Prints the labels that the menu did show, as the name of a missing entry says little
            // about why it is missing.
            QVERIFY2(entry, qPrintable(menuLabels(f->page->window()).join(", ")));
            entry->click();
        }
        // For the folder, success is its content: "Contrats" lies inside "Documents". Once it is
        // listed the opening is over, so an empty list proves that neither callback was used.
        if (asked.isEmpty()) {
            QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Contrats")) >= 0; }));
            QCOMPARE(handed, QStringList {});
            return;
        }
        QVERIFY(waitUntil([&] { return !handed.isEmpty(); }));
        // Expects exactly one entry, which is what fails if the second half of the double click
        // opens the file again.
        QCOMPARE(handed, QStringList { asked + ":" + item.id });
    }

    // "Annuler" on the deletion snackbar takes the items back out of the trash, the
    // listing follows the service and what came back is told; a refusal is shown.
    // Without the restore, no "Annuler".
    void deletionSnackbarUndoesThroughTheTrash_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("told");
        const QStringList one { QStringLiteral("Rapport annuel.pdf") };
        const QStringList two { QStringLiteral("Rapport annuel.pdf"), QStringLiteral("Contrat cadre signé.pdf") };
        QTest::newRow("one restored") << true << one << 0 << QStringLiteral("Élément restauré");
        QTest::newRow("two restored") << true << two << 0 << QStringLiteral("2 éléments restaurés");
        // Both things happen here: restored is 2 - 1 = 1, which gives the singular message, and
        // the report carries a failure, which gives the error.
        QTest::newRow("one of two refused") << true << two << 1 << QStringLiteral("Élément restauré");
        // With restored at 1 - 1 = 0 nothing came back, so no restore message is expected beside
        // the error.
        QTest::newRow("refused") << true << one << 1 << QString();
        QTest::newRow("no restore") << false << one << 0 << QString();
    }
    void deletionSnackbarUndoesThroughTheTrash()
    {
        QFETCH(bool, offered);
        QFETCH(QStringList, deleted);
        QFETCH(int, refused);
        QFETCH(QString, told);
        auto asked = std::make_shared<QStringList>();
        // The callback stays unset when the restore is not offered. Its absence, and no separate
        // flag, is what removes the undo button.
        if (offered) {
            f->restoreFromTrash = [asked, refused](QList<DriveItem> items) {
                return recordRestore(asked, std::move(items), refused);
            };
        }
        QVERIFY(openPage());
        QList<DriveItem> items;
        for (const QString& name : deleted)
            items.append(itemNamed(name));
        const DriveItem report = items.first();
        // Raises the bloc's signal directly, so nothing is deleted on the service. The snackbar
        // has to be there when the emit returns, as the next line looks it up without waiting.
        Q_EMIT f->files->bloc->undoableDeletions(items);
        UndoSnackbar* snackbar = UndoSnackbar::current(f->page.get());
        QVERIFY(snackbar);
        QCOMPARE(snackbar->text(), items.size() == 1
                ? QStringLiteral("\"Rapport annuel.pdf\" déplacé dans la corbeille")
                : QStringLiteral("%1 éléments déplacés dans la corbeille").arg(items.size()));
        auto* undo = snackbar->findChild<QAbstractButton*>(QStringLiteral("undoSnackbarAction"));
        if (!offered) {
            QVERIFY(!undo);
            return;
        }
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("Annuler"));
        // Counts requests of all kinds, taken just before the click. The restore itself goes to
        // the recording callback and not to the service, so it does not add to this number.
        const int listings = int(f->files->service.requests().size());
        undo->click();
        QVERIFY(waitUntil([&] { return asked->size() == items.size(); }));
        QCOMPARE(asked->first(), report.id);
        // The open folder is asked for again.
        QVERIFY(waitUntil([&] { return f->files->service.requests().size() > listings; }));
        // The refusal is shown before the folder is asked for again.
        QCOMPARE(f->page->window()->findChild<ErrorSnackbar*>() != nullptr, refused > 0);
        const QStringList texts = toastTexts(f->page->window());
        // Looks for both possible messages and expects only the one in told. With an empty told
        // neither may be present, which covers the refused row.
        for (const QString& text : { QStringLiteral("Élément restauré"), QStringLiteral("2 éléments restaurés") })
            QCOMPARE(texts.contains(text), text == told);
    }

    // A compact row's hover cluster fades in and out over 150 ms; turning back mid-way
    // starts from the opacity reached instead of jumping.
    void compactClusterFadesInAndOut()
    {
        ManualClock clock;
        FileListTile tile(clock);
        const QString id = QStringLiteral("a");
        qint64 now = 1000;
        // Moves the time forward and then samples the opacity, so each call reads as "after this
        // many milliseconds, with the cluster wanted or not". The time is a running total, so the
        // order of the comparisons below matters.
        const auto at = [&](qint64 advance, bool visible) {
            now += advance;
            return tile.clusterOpacity(id, visible, now);
        };
        QCOMPARE(at(0, false), 0.0);
        QCOMPARE(at(0, true), 0.0);
        // Half of the 150 ms gives 75 / 150 = 0.5, and the next 75 ms complete the fade.
        QCOMPARE(at(75, true), 0.5);
        QCOMPARE(at(75, true), 1.0);
        // The fade out starts at the call that first asks for it, not at the previous sample. A
        // full second has passed, yet the opacity is still 1.0 here.
        QCOMPARE(at(1000, false), 1.0);
        // 30 of 150 ms take away 0.2. Asking for the cluster again at this moment keeps 0.8 as the
        // starting point, and another 30 ms bring back the missing 0.2.
        QCOMPARE(at(30, false), 0.8);
        QCOMPARE(at(0, true), 0.8);
        QCOMPARE(at(30, true), 1.0);
        QCOMPARE(at(0, false), 1.0);
        QCOMPARE(at(150, false), 0.0);
        QCOMPARE(at(0, false), 0.0);
    }

    // The row's "Plus d'actions" opens the item's menu under the button: always there on
    // a table row, in the hover cluster of a compact row.
    void moreActionsButtonOpensTheItemMenu_data()
    {
        // The width alone selects the layout: 1200 pixels give the table and 520 the compact rows,
        // which the test confirms on the tile before it relies on it.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::newRow("table row") << 1200 << true;
        QTest::newRow("compact row") << 520 << false;
    }
    void moreActionsButtonOpensTheItemMenu()
    {
        QFETCH(int, width);
        QFETCH(bool, table);
        // Repeats the steps of openPage because the width has to be given when the page is shown.
        f->showPage(width, 700);
        f->selectDrive();
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; }));
        // The rows can be listed before the page has laid out the sections the folder
        // shows above them; a window runs that layout before it draws, so before a click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* tile = qobject_cast<FileListTile*>(f->rows()->itemDelegate());
        QVERIFY(tile);
        QCOMPARE(tile->layout().table, table);
        const DriveItem documents = itemNamed(QStringLiteral("Documents"));
        const QRect row = f->rows()->visualRect(f->rows()->model()->index(rowOf(f->rows(), QStringLiteral("Documents")), 0));
        // Asked as if the pointer were elsewhere: the table row still has its button, while the
        // compact row returns an empty rectangle. With the hover flag set both layouts return one.
        QCOMPARE(tile->moreButtonRect(documents, row, false).isEmpty(), !table);
        const QRect button = tile->moreButtonRect(documents, row, true);
        QVERIFY(!button.isEmpty() && row.contains(button));

        QTest::mouseClick(f->rows()->viewport(), Qt::LeftButton, {}, button.center());
        auto* popup = f->page->window()->findChild<ActionMenuPopup*>(QStringLiteral("itemMenu"));
        QVERIFY(popup && popup->isVisible());
        QVERIFY(waitUntil([&] { return !popup->isLoading(); }));
        QVERIFY(menuLabels(f->page->window()).contains(QStringLiteral("Renommer")));
        const QWidget* card = popup->findChild<QWidget*>(QStringLiteral("menuCard"));
        // Under the button, pushed left only as far as the window's edge asks.
        const QPoint corner = f->page->window()->mapFromGlobal(
            f->rows()->viewport()->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
        // Uses the same function as the popup, with the number of entries now visible. It has to
        // follow the wait for the end of loading, because the height depends on that number.
        const QRect expected = ActionMenuPopup::placeCard(ActionMenuPopup::Kind::Item, corner,
            f->page->window()->size(), int(menuLabels(f->page->window()).size()));
        QCOMPARE(card->mapTo(f->page->window(), QPoint(0, 0)), expected.topLeft());
        // The card may slide sideways but not upwards: had it been pushed up, it would lie over
        // the button.
        QCOMPARE(expected.top(), corner.y());
        // The tap did not open the folder.
        QCOMPARE(f->files->loaded()->current.id, f->tree->rootId());
    }

    // The share keys and the selection bar's "Partager" act on the only selected item:
    // Ctrl+Shift+S (or Cmd) and the bar open the dialog on its recipients, Ctrl+L on its
    // public link; with none or several selected the keys say to select one. The bar
    // offers "Partager" only with exactly one item.
    void shareKeysAndBarActOnTheOnlySelectedItem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("selected");
        // Holds "share" or "link" for a dialog, the hint's text when the keys should explain
        // themselves, or nothing when no reaction is expected at all.
        QTest::addColumn<QString>("effect");
        const QString one = QStringLiteral("Selectionne un seul item pour partager");
        QTest::newRow("Ctrl+Shift+S, one") << "Ctrl+Shift+S" << 1 << "share";
        QTest::newRow("Cmd+Shift+S, one") << "Meta+Shift+S" << 1 << "share";
        QTest::newRow("Ctrl+Shift+S, two") << "Ctrl+Shift+S" << 2 << one;
        QTest::newRow("Ctrl+L, one") << "Ctrl+L" << 1 << "link";
        QTest::newRow("Cmd+L, one") << "Meta+L" << 1 << "link";
        QTest::newRow("Ctrl+L, none") << "Ctrl+L" << 0 << one;
        QTest::newRow("Ctrl+L, two") << "Ctrl+L" << 2 << one;
        QTest::newRow("bar, one") << "bar" << 1 << "share";
        QTest::newRow("bar, two") << "bar" << 2 << "";
    }
    void shareKeysAndBarActOnTheOnlySelectedItem()
    {
        QFETCH(QString, how);
        QFETCH(int, selected);
        QFETCH(QString, effect);
        auto opened = std::make_shared<QStringList>();
        f->shareItem = [opened](QWidget*, DriveItem item) { return recordDialog(opened, QStringLiteral("share"), item); };
        f->openLinkSettings
            = [opened](QWidget*, DriveItem item) { return recordDialog(opened, QStringLiteral("link"), item); };
        QVERIFY(openPage());
        const DriveItem photo = itemNamed(QStringLiteral("Plage.jpg"));
        // The photo is toggled first and is the one the dialogs are expected to receive.
        // "Documents" is added merely to make the selection too large.
        if (selected >= 1)
            f->page->selection().toggle(photo);
        if (selected >= 2)
            f->page->selection().toggle(itemNamed(QStringLiteral("Documents")));
        auto* share = f->page->findChild<QAbstractButton*>(QStringLiteral("shareSelectionButton"));
        QVERIFY(share);
        QCOMPARE(share->isVisible(), selected == 1);
        // With two items the button is hidden and is not clicked, so that row checks its absence
        // and that neither a dialog nor a hint follows.
        if (how == QStringLiteral("bar")) {
            if (share->isVisible())
                share->click();
        } else {
            // Parses the text into key and modifiers: "Ctrl+Shift+S" becomes the key S with Ctrl
            // and Shift. The key event goes to the page and not to the list.
            const QKeySequence keys(how);
            QTest::keyClick(f->page.get(), Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
        }
        if (effect == QStringLiteral("share") || effect == QStringLiteral("link")) {
            QVERIFY(waitUntil([&] { return *opened == QStringList { effect + QStringLiteral(":") + photo.id }; }));
        } else {
            // There is no event to wait for when nothing should happen, so the page gets 50 ms in
            // which a wrong dialog could still open.
            QTest::qWait(50);
            QVERIFY(opened->isEmpty());
            QCOMPARE(toastTexts(f->page->window()).contains(QStringLiteral("Selectionne un seul item pour partager")),
                !effect.isEmpty());
        }
    }

    // A blank document the browser created opens in the online editor, from the page on
    // screen only.
    void createdDocumentOpensInTheEditor_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("page on screen") << true;
        QTest::newRow("page covered") << false;
    }
    void createdDocumentOpensInTheEditor()
    {
        QFETCH(bool, shown);
        QStringList edited;
        f->openDocsEditor = [&edited](QWidget*, const DriveItem& item) { edited.append(item.id); };
        QVERIFY(openPage());
        // Hidden after it has loaded, so the page is complete and listening but not on screen.
        if (!shown)
            f->page->hide();
        const DriveItem budget = itemNamed(QStringLiteral("Budget prévisionnel 2026.xlsx"));
        Q_EMIT f->files->bloc->documentCreated(budget);
        // Compared without a wait, so the page has to react within the signal itself. Deferring
        // the opening to the event loop would break the first row.
        QCOMPARE(edited, shown ? QStringList { budget.id } : QStringList {});
    }

    // A folder just made in the folder shown becomes the list's current row, without
    // being selected (a click on it opens it), with the focus in the list when the page
    // held it; the focus stays in a field the user went to meanwhile, and a covered page
    // or another folder's listing takes nothing. The selection stays as it was.
    void aFolderJustMadeIsTheCurrentRow_data()
    {
        QTest::addColumn<QString>("where"); // where the folder was made, or the focus went
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("focusInList");
        QTest::newRow("focus on the page") << "page" << true << true;
        QTest::newRow("focus in a field") << "field" << true << false;
        QTest::newRow("page covered") << "covered" << false << false;
        QTest::newRow("another folder") << "elsewhere" << false << false;
    }
    void aFolderJustMadeIsTheCurrentRow()
    {
        QFETCH(QString, where);
        QFETCH(bool, current);
        QFETCH(bool, focusInList);
        f->showPageInWindow(1400, 1100);
        f->selectDrive();
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; }));
        // The page sits inside a host window here, so the focus can go to a field outside the page
        // and the page can be covered while the window stays active.
        QWidget* window = f->host.get();
        auto* field = new QLineEdit(window);
        field->show();
        window->activateWindow();
        // Qt reports a focus widget only for the active window, so the focus checks below mean
        // nothing before this has succeeded.
        QVERIFY(QTest::qWaitForWindowActive(window));
        const DriveItem other = itemNamed(QStringLiteral("Budget prévisionnel 2026.xlsx"));
        // Selects an unrelated item in advance, to show that the new folder neither joins the
        // selection nor replaces it.
        f->page->selection().toggle(other);
        (where == u"field" ? static_cast<QWidget*>(field) : f->page.get())->setFocus(Qt::OtherFocusReason);
        // Hiding comes after the focus was placed, so the page loses the focus it held, as it
        // would when something covers it.
        if (where == u"covered")
            f->page->hide();
        // Uses a folder that is already listed in place of a new one, so its row exists when the
        // signal arrives and no new listing has to be awaited.
        DriveItem made = itemNamed(QStringLiteral("Documents"));
        QVERIFY(made.isFolder());
        // Changes the parent in the local copy alone. The name is still in the list shown, so the
        // page has to go by the parent to leave the row alone.
        if (where == u"elsewhere")
            made.parentId = QStringLiteral("another-folder");
        Q_EMIT f->files->bloc->folderCreated(made);
        QVERIFY(!f->page->selection().contains(made.id));
        QVERIFY(f->page->selection().contains(other.id));
        // Rows that expect no change do not compare the current row. For them the focus check
        // below and the selection checks above carry the test.
        if (current)
            QCOMPARE(f->rows()->currentIndex().row(), rowOf(f->rows(), QStringLiteral("Documents")));
        QCOMPARE(QApplication::focusWidget() == f->rows(), focusInList);
        if (where == u"field")
            QCOMPARE(QApplication::focusWidget(), field);
    }

    // A row's "Plus d'actions" opens the row's menu and selects nothing, also as the first
    // click after a double click whose release the list never got (the picture it opened
    // covered the window meanwhile): at the home list of a 1920x1080 window, and in a
    // folder of a 1440x900 one.
    void moreButtonOpensTheMenuAfterADoubleClickElsewhere_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("folder"); // opened first, or "" for the root
        QTest::addColumn<QString>("picture"); // the row double-clicked
        QTest::addColumn<QString>("target"); // the row whose "Plus d'actions" is clicked
        QTest::newRow("1920x1080, home list") << 1920 << 1080 << QString() << "Plage.jpg" << "Rapport annuel.pdf";
        QTest::newRow("1440x900, in a folder")
            << 1440 << 900 << "Documents" << "Facture 2026-031.pdf" << "Lettre de mission.docx";
    }
    void moreButtonOpensTheMenuAfterADoubleClickElsewhere()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, height);
        QFETCH(QString, folder);
        QFETCH(QString, picture);
        QFETCH(QString, target);
        // The page is 280 pixels narrower than the window: 1920 gives a page of 1640 and 1440 one
        // of 1160.
        f->showPageInWindow(windowWidth, windowWidth - 280, height);
        f->selectDrive();
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; }));
        QListView* rows = f->rows();
        if (!folder.isEmpty()) {
            rows->setCurrentIndex(rows->model()->index(rowOf(rows, folder), 0));
            QTest::keyClick(rows, Qt::Key_Return);
            // The target lies inside the folder, so seeing its name proves that the folder's own
            // rows have replaced the root's.
            QVERIFY(waitUntil([&] { return rowOf(rows, target) >= 0; }));
        }
        // Runs the pending layout before any row rectangle is read. Coordinates taken earlier
        // could point at another row once the layout has moved the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* list = f->page->findChild<FilesListView*>();
        QSignalSpy menus(list, &FilesListView::contextMenuRequested);
        // The second press of the double click and its double-click event reach the list;
        // its release goes to what the first click opened.
        const QPoint onPicture = rows->visualRect(rows->model()->index(rowOf(rows, picture), 0)).center();
        const QPoint global = rows->viewport()->mapToGlobal(onPicture);
        // Sent by hand because the ready-made double click of Qt Test also sends releases. Here
        // the list is left believing that the button is still down, which is the state the next
        // click has to cope with.
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonDblClick }) {
            QMouseEvent press(type, onPicture, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows->viewport(), &press);
        }
        QCOMPARE(menus.size(), 0);

        auto* tile = qobject_cast<FileListTile*>(rows->itemDelegate());
        const QRect row = rows->visualRect(rows->model()->index(rowOf(rows, target), 0));
        const QRect button = tile->moreButtonRect(itemNamed(target), row, true);
        // A complete click, press and release. The press has to be taken as a new one although no
        // release came before it.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, button.center());
        // Exactly one request: zero would mean that the click was lost to the unfinished double
        // click, and two that it was handled twice.
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().first().value<DriveItem>().name, target);
        QCOMPARE(f->page->selection().count(), 0);
    }

    // A row's "Plus d'actions" opens the row's menu wherever on its glyph the click lands,
    // also once the rows' view has narrowed after its rows were laid out: the window
    // maximised at the home list (the details panel comes beside the list), and the root's
    // rows back after a short folder (the scroll bar comes once they are laid out). A click
    // there neither opens nor selects the row.
    void moreButtonIsHitWhereItIsDrawn_data()
    {
        QTest::addColumn<QSize>("window");
        // The size the window takes after its rows were laid out. The test compares the two sizes
        // and resizes only when they differ.
        QTest::addColumn<QSize>("later");
        QTest::addColumn<QString>("folder"); // opened first, or "" for the root
        QTest::addColumn<QString>("target");
        QTest::newRow("1920x1080 maximised, home list")
            << QSize(1200, 780) << QSize(1920, 1080) << QString() << "Archives vides";
        QTest::newRow("1440x900, in a folder, the page shortened")
            << QSize(1440, 900) << QSize(1440, 520) << "Documents" << "Lettre de mission.docx";
    }
    void moreButtonIsHitWhereItIsDrawn()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, later);
        QFETCH(QString, folder);
        QFETCH(QString, target);
        QStringList opened;
        f->openFile = [&opened](QWidget*, const DriveItem& item) { opened << item.name; };
        // The shell's sidebar and rail beside the page.
        const int sides = 496;
        // The page gets what the 496 pixels leave: 1200 - 496 = 704 at first and, in the maximised
        // row, 1920 - 496 = 1424 afterwards.
        f->showPageInWindow(window.width(), window.width() - sides, window.height());
        f->selectDrive();
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Documents")) >= 0; }));
        QListView* rows = f->rows();
        // Fetched before the delegate is replaced. Afterwards the view's delegate is the recording
        // wrapper, and this cast would give null.
        auto* tile = qobject_cast<FileListTile*>(rows->itemDelegate());
        QVERIFY(tile);
        auto* drawn = new DrawnRows(tile, rows);
        rows->setItemDelegate(drawn);
        if (!folder.isEmpty()) {
            // Opens the folder with Enter on its row. The pending layout is run afterwards, so the
            // refresh that follows starts from rows that are already in place.
            rows->setCurrentIndex(rows->model()->index(rowOf(rows, folder), 0));
            QTest::keyClick(rows, Qt::Key_Return);
            QVERIFY(waitUntil([&] { return rowOf(rows, target) >= 0; }));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            // The folder listed again with one more file: its rows are laid out anew, with
            // no scroll bar.
            f->tree->addFile(itemNamed(target).parentId.value_or(QString()), QStringLiteral("Note.txt"), QStringLiteral("text/plain"), 100);
            f->files->bloc->add(RefreshCurrent {});
            QVERIFY(waitUntil([&] { return rowOf(rows, QStringLiteral("Note.txt")) >= 0; }));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        if (later != window) {
            // The page is placed by hand after the window, with the same 496 pixels to its left,
            // and the layouts are then run so that the rows adapt before they are painted.
            f->host->resize(later);
            f->page->setGeometry(sides, 0, later.width() - sides, later.height());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const int row = rowOf(rows, target);
        // Drops the rectangle recorded before the resize. repaint() draws at once, so what is
        // found afterwards comes from this paint. Without the removal, an old position could pass
        // for the new one.
        drawn->painted.remove(row);
        rows->viewport()->repaint();
        // Fails as well when the target is outside the visible part of the list, because the view
        // does not paint such a row.
        QVERIFY(drawn->painted.contains(row));

        auto* list = f->page->findChild<FilesListView*>();
        QSignalSpy menus(list, &FilesListView::contextMenuRequested);
        // Computed from the rectangle the row was painted in and not from visualRect. This ties
        // the click to what the user sees, so a disagreement between drawing and hit testing makes
        // the test fail.
        const QRect button = tile->moreButtonRect(itemNamed(target), drawn->painted.value(row), true);
        QVERIFY(rows->viewport()->rect().contains(button));
        // The middle of the glyph, and its left end.
        for (const QPoint& at : { button.center(), QPoint(button.center().x() - 8, button.center().y()) }) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
            // Closes the menu after each click, otherwise the open popup would receive the second
            // click in place of the row.
            for (ActionMenuPopup* popup : f->host->findChildren<ActionMenuPopup*>())
                popup->close();
        }
        // One menu for each of the two points, and neither click may reach the row itself: nothing
        // is selected and nothing is opened.
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus.first().first().value<DriveItem>().name, target);
        QCOMPARE(f->page->selection().count(), 0);
        QCOMPARE(opened, QStringList());
        QCOMPARE(rowOf(rows, target), row);
    }

    // A row's share shortcut stands before "Plus d'actions" while the row is hovered, in
    // both layouts, and opens the share dialog of its item without opening or selecting
    // it; without a share dialog there is none.
    void rowShareShortcutOpensTheShareDialog_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("offered");
        QTest::newRow("table row") << 1200 << true;
        QTest::newRow("compact row") << 520 << true;
        QTest::newRow("no share dialog") << 1200 << false;
    }
    void rowShareShortcutOpensTheShareDialog()
    {
        QFETCH(int, width);
        QFETCH(bool, offered);
        auto opened = std::make_shared<QStringList>();
        // Leaving the callback unset is how a page without a share dialog is made. The tile then
        // has to return an empty rectangle even for a hovered row.
        if (offered)
            f->shareItem = [opened](QWidget*, DriveItem item) { return recordDialog(opened, QStringLiteral("share"), item); };
        f->showPage(width, 700);
        f->selectDrive();
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Plage.jpg")) >= 0; }));
        auto* tile = qobject_cast<FileListTile*>(f->rows()->itemDelegate());
        const DriveItem photo = itemNamed(QStringLiteral("Plage.jpg"));
        const QRect row
            = f->rows()->visualRect(f->rows()->model()->index(rowOf(f->rows(), QStringLiteral("Plage.jpg")), 0));
        // Holds for both layouts: unlike the table's "Plus d'actions", this button does not exist
        // without the hover.
        QVERIFY(tile->shareButtonRect(photo, row, false).isEmpty());
        const QRect share = tile->shareButtonRect(photo, row, true);
        if (!offered) {
            QVERIFY(share.isEmpty());
            return;
        }
        QVERIFY(!share.isEmpty() && row.contains(share));
        // The share button ends before the other one begins, so the two cannot overlap and a click
        // belongs to one of them.
        QVERIFY(share.right() < tile->moreButtonRect(photo, row, true).left());
        QTest::mouseClick(f->rows()->viewport(), Qt::LeftButton, {}, share.center());
        QVERIFY(waitUntil([&] { return *opened == QStringList { QStringLiteral("share:") + photo.id }; }));
        QCOMPARE(f->page->selection().count(), 0);
    }

    // The static menu shows its entries as given, requirements or not, and is done once
    // closed; an empty list opens nothing.
    void staticMenuShowsItsEntriesAsGiven()
    {
        QVERIFY(openPage());
        QWidget* window = f->page->window();
        // Runs the task to its end, so an empty list must complete by itself. If it waited for a
        // menu that never opens, this call would not return normally.
        runTask(showStaticItemMenu(f->page.get(), f->page->mapToGlobal(QPoint(40, 40)), {}));
        QVERIFY(!window->findChild<ActionMenuPopup*>());

        QStringList chosen;
        // The first entry asks for the manage right and the second for none. No right is looked up
        // for this menu, so both have to appear.
        QList<PermissionMenuItem> entries {
            { AppIconGlyph::Person, QStringLiteral("Changer le rôle"), SharePermission::manage,
                [&chosen] { chosen.append(QStringLiteral("role")); } },
            { AppIconGlyph::Delete, QStringLiteral("Retirer du groupe"), std::nullopt,
                [&chosen] { chosen.append(QStringLiteral("remove")); }, true },
        };
        // The task starts running at the call, so the popup can be looked up on the next line. It
        // is kept in a local because its completion is checked at the end.
        QCoro::Task<> menu = showStaticItemMenu(f->page.get(), f->page->mapToGlobal(QPoint(40, 40)), entries);
        auto* popup = window->findChild<ActionMenuPopup*>(QStringLiteral("selectionMenu"));
        QVERIFY(popup && popup->isVisible());
        QVERIFY(!popup->isLoading());
        QCOMPARE(menuLabels(window), (QStringList { "Changer le rôle", "Retirer du groupe" }));
        // The task stays pending for as long as the menu is open, so a caller can await it to know
        // when the user is done.
        QVERIFY(!menu.isReady());
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (entry->text() == QStringLiteral("Retirer du groupe"))
                entry->click();
        }
        // The entry's action has run by the time the click returns, whereas the task's completion
        // is given time to arrive through the event loop.
        QCOMPARE(chosen, QStringList { QStringLiteral("remove") });
        QVERIFY(waitUntil([&] { return menu.isReady(); }));
    }

    // A menu that closes hands the focus back to what held it as it opened, whichever
    // way it closes (Escape is walked in the window by shell-focus-walk.sh); when that can no longer take it, to the page's main view (the list),
    // never on through the window's chain.
    void aClosedMenuGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("holderDisabled");
        QTest::newRow("press beside the card") << "beside" << false;
        QTest::newRow("entry chosen") << "entry" << false;
        QTest::newRow("holder disabled meanwhile: the list") << "beside" << true;
    }
    void aClosedMenuGivesTheFocusBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, holderDisabled);
        QVERIFY(openPage());
        QWidget* window = f->page->window();
        window->activateWindow();
        // The focus comparisons need an active window, so activation is awaited and not assumed.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A field inside the page takes the part of whatever had the focus before the menu opened.
        // The check that it holds the focus keeps the test from passing by accident.
        auto* holder = new QLineEdit(f->page.get());
        holder->show();
        holder->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), holder);
        QList<PermissionMenuItem> entries { { AppIconGlyph::Person, QStringLiteral("Rien"), std::nullopt, [] {} } };
        ActionMenuPopup* popup = ActionMenuPopup::open(
            f->page.get(), f->page->mapToGlobal(QPoint(40, 40)), ActionMenuPopup::Kind::Selection, entries);
        QVERIFY(popup && popup->hasFocus());
        // The popup is opened directly here, without the page's actions, so the test itself has it
        // show its entries before one is clicked.
        popup->showEntries(std::nullopt, false);
        // Disabled while the menu is open, after the popup has taken the focus. Qt gives no focus
        // to a disabled widget, so handing it back has to find another target.
        if (holderDisabled)
            holder->setEnabled(false);
        // The point 2, 2 is beside the card, because cards keep 8 pixels from the window's edges.
        // In the other case the single entry is clicked.
        if (how == QLatin1String("beside"))
            QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(2, 2));
        else
            popup->findChild<QAbstractButton*>(QStringLiteral("menuEntry"))->click();
        QVERIFY(!popup->isVisible());
        // The fallback is the rows' view itself. The comparison follows the closing directly, so
        // the focus has to be handed back synchronously.
        QCOMPARE(QApplication::focusWidget(), holderDisabled ? static_cast<QWidget*>(f->rows()) : holder);
    }

    // What the lists outside the browser hand on: the details on their tab, the share
    // dialog on the recipients or the link, the star with its message or its failure.
    // Anything else, or an action whose piece is missing, is not handled.
    void secondaryActionsRunTheSharedActions_data()
    {
        QTest::addColumn<ItemAction>("action");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("starRefused");
        QTest::addColumn<bool>("handled");
        // The first characters decide how the row is judged: "tab:" names a details tab, "share"
        // and "link" a recorded dialog, a text starting with a quotation mark a toast, and "error"
        // the error snackbar.
        QTest::addColumn<QString>("effect");
        QTest::newRow("details") << ItemAction::showDetails << true << false << true << "tab:0";
        QTest::newRow("activity") << ItemAction::showActivity << true << false << true << "tab:3";
        QTest::newRow("share") << ItemAction::share << true << false << true << "share";
        QTest::newRow("public link") << ItemAction::publicLink << true << false << true << "link";
        QTest::newRow("star") << ItemAction::star << true << false << true << "« Plage.jpg » ajouté aux favoris";
        // Still counts as handled. The result says that the action was taken on, and the refusal
        // is shown to the user separately.
        QTest::newRow("star refused") << ItemAction::star << true << true << true << "error";
        QTest::newRow("share without dialog") << ItemAction::share << false << false << false << "";
        QTest::newRow("details without context") << ItemAction::showDetails << false << false << false << "";
        QTest::newRow("rename") << ItemAction::rename << true << false << false << "";
    }
    void secondaryActionsRunTheSharedActions()
    {
        QFETCH(ItemAction, action);
        QFETCH(bool, offered);
        QFETCH(bool, starRefused);
        QFETCH(bool, handled);
        QFETCH(QString, effect);
        QVERIFY(openPage());
        auto opened = std::make_shared<QStringList>();
        SecondaryItemActions actions;
        // Without these pieces the structure stays at its defaults, and the same actions have to
        // report that they were not handled.
        if (offered) {
            // The context borrows the fixture's bloc through a plain pointer, so the bloc has to
            // outlive the dialog. The dialog is closed further down, before the fixture goes away.
            actions.details = DetailsDialogContext { .browser = f->files->bloc.get() };
            actions.shareItem = [opened](QWidget*, DriveItem item) { return recordDialog(opened, QStringLiteral("share"), item); };
            actions.openLinkSettings = [opened](QWidget*, DriveItem item) { return recordDialog(opened, QStringLiteral("link"), item); };
            actions.starItem = [starRefused](QString, QString) { return starOrRefuse(starRefused); };
        }
        const DriveItem photo = itemNamed(QStringLiteral("Plage.jpg"));
        QCOMPARE(handleSecondaryItemAction(f->page.get(), actions, photo, action), handled);
        DetailsDialog* dialog = nullptr;
        // The details open as a window of their own and not as a child of the page, so they are
        // searched among the top-level widgets. Invisible ones are passed over, since a closed
        // dialog may not have been deleted yet.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<DetailsDialog*>(widget); shown && shown->isVisible())
                dialog = shown;
        }
        // Checked in both directions: an action other than the two details ones must not leave a
        // dialog on screen.
        QCOMPARE(dialog != nullptr, effect.startsWith(QStringLiteral("tab:")));
        if (dialog) {
            QCOMPARE(QStringLiteral("tab:%1").arg(dialog->panel()->currentTab()), effect);
            dialog->close();
        }
        if (effect == QStringLiteral("share") || effect == QStringLiteral("link"))
            QVERIFY(waitUntil([&] { return *opened == QStringList { effect + QStringLiteral(":") + photo.id }; }));
        else
            QVERIFY(opened->isEmpty());
        if (effect.startsWith(QStringLiteral("«")))
            QVERIFY(waitUntil([&] { return toastTexts(f->page->window()).contains(effect); }));
        // Compares presence with expectation, so one condition serves all rows. Where no error is
        // expected it is true at once, and for the refused star it waits until the error appears.
        QVERIFY(waitUntil([&] {
            return (f->page->window()->findChild<ErrorSnackbar*>() != nullptr) == (effect == QStringLiteral("error"));
        }));
    }

    // A crumb takes a dragged item unless it is the open folder, the item itself, or the
    // folder the item already lies in.
    void crumbTakesOnlyAMoveThatChangesSomething_data()
    {
        QTest::addColumn<int>("crumb");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<bool>("accepted");
        // The path is r, a, b with b open. Item x lies in b, so dropping it on crumb 0 moves it to
        // r and is accepted.
        QTest::newRow("root from a subfolder") << 0 << "x" << "b" << true;
        // Item x has a as its parent, and crumb 1 is a, so the move would change nothing.
        QTest::newRow("already there") << 1 << "x" << "a" << false;
        // Here the dragged item is the folder a itself, dropped on its own crumb. Its parent r
        // differs from a, so the check on the parent alone would let it through.
        QTest::newRow("the folder itself") << 1 << "a" << "r" << false;
        // Crumb 2 is the last one and thus the open folder. It refuses even an item whose parent
        // is elsewhere, which keeps this rule apart from the one about the parent.
        QTest::newRow("open folder") << 2 << "x" << "q" << false;
    }
    void crumbTakesOnlyAMoveThatChangesSomething()
    {
        QFETCH(int, crumb);
        QFETCH(QString, itemId);
        QFETCH(QString, parentId);
        QFETCH(bool, accepted);
        BreadcrumbsBar bar;
        bar.setCrumbs({ { "r", "Mon drive" }, { "a", "A" }, { "b", "B" } });
        DriveItem item;
        item.id = itemId;
        item.parentId = parentId;
        QCOMPARE(bar.acceptsDrop(crumb, item), accepted);
    }

    // An item dragged from the listing onto a crumb of the path is moved into that
    // folder, told as a drop onto a folder is; the open folder's crumb refuses it.
    void dropOntoACrumbMovesTheItem()
    {
        QVERIFY(openPage());
        const DriveItem documents = itemNamed(QStringLiteral("Documents"));
        f->files->bloc->add(OpenFolder { documents });
        // itemNamed returns an item with an empty id until the new listing is in, which makes it
        // usable as a wait condition. The same is done for the second folder.
        QVERIFY(waitUntil([&] { return !itemNamed(QStringLiteral("Contrats")).id.isEmpty(); }));
        f->files->bloc->add(OpenFolder { itemNamed(QStringLiteral("Contrats")) });
        QVERIFY(waitUntil([&] { return !itemNamed(QStringLiteral("Contrat fournisseur.pdf")).id.isEmpty(); }));
        const DriveItem contract = itemNamed(QStringLiteral("Contrat fournisseur.pdf"));
        auto* bar = f->page->findChild<BreadcrumbsBar*>(QStringLiteral("breadcrumbsBar"));
        // Root, "Documents" and "Contrats" make three crumbs, numbered from 0. Both the data and
        // the widget of the last one are awaited, since the test goes on to look the crumb widgets
        // up by name.
        QVERIFY(waitUntil([&] { return bar->crumbs().size() == 3 && bar->findChild<QWidget*>("crumb2"); }));

        // Plays the part of the window system: an enter event first and a drop only if the enter
        // was accepted, which is the order in which Qt delivers them. The payload is the item's id
        // as UTF-8 under the application's own format. Returns whether the crumb took both events.
        const auto dropOnCrumb = [&](const QString& crumbName) {
            QWidget* crumb = bar->findChild<QWidget*>(crumbName);
            QMimeData data;
            data.setData(QString::fromLatin1(item_drag::kMimeType), contract.id.toUtf8());
            const QPoint at = crumb->rect().center();
            QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(crumb, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(crumb, &drop);
            return drop.isAccepted();
        };
        // The open folder's crumb refuses at the level of the widget, so no drag event would be
        // delivered to it at all.
        QVERIFY(!bar->findChild<QWidget*>("crumb2")->acceptDrops());
        QVERIFY(dropOnCrumb(QStringLiteral("crumb1")));
        const QString itemPath = QStringLiteral("/api/v1/drives/d1/items/") + contract.id;
        QVERIFY(waitUntil([&] { return !f->files->service.requestsTo("PATCH", itemPath).isEmpty(); }));
        // Crumb 1 is "Documents", so the request has to name that folder as the new parent.
        QCOMPARE(f->files->service.requestsTo("PATCH", itemPath).first().jsonObject().value("parentId").toString(),
            documents.id);
        QVERIFY(toastTexts(f->page->window())
                    .contains(QStringLiteral("Deplacement de « Contrat fournisseur.pdf » vers « Documents »…")));
    }

    // Right-clicking an item outside a selection of two opens that item's menu; on one
    // of them, the selection's.
    void selectionOrItemMenu()
    {
        QVERIFY(openPage());
        SelectionCubit& selection = f->page->selection();
        selection.toggle(itemNamed(QStringLiteral("Documents")));
        selection.toggle(itemNamed(QStringLiteral("Rapport annuel.pdf")));
        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Plage.jpg")), f->page->mapToGlobal(QPoint(40, 40)));
        QVERIFY(waitUntil([&] { return menuLabels(f->page->window()).contains(QStringLiteral("Renommer")); }));
        // The first menu is dismissed and awaited before the second opens, otherwise menuLabels
        // could read the entries of the old popup.
        f->page->window()->findChild<ActionMenuPopup*>()->dismiss();
        QVERIFY(waitUntil([&] { return !f->page->window()->findChild<ActionMenuPopup*>(); }));

        f->page->actions().showItemOrSelectionMenu(
            itemNamed(QStringLiteral("Documents")), f->page->mapToGlobal(QPoint(40, 40)));
        QVERIFY(waitUntil([&] { return !menuLabels(f->page->window()).isEmpty(); }));
        // The count in the labels comes from the selection, and there is no "Renommer", which the
        // single item's menu does have.
        QCOMPARE(menuLabels(f->page->window()),
            (QStringList { "Afficher les détails", "Déplacer 2 éléments vers…", "Copier vers...", "Copier (Ctrl+C)",
                "Supprimer 2 éléments", "Quitter la sélection" }));
        // Opening the first menu on an item outside the selection has not altered the selection
        // either.
        QCOMPARE(selection.count(), 2);
    }

    // The page as a user leaves it: the grid was shown once, then the list again, and a
    // click gave the rows the focus.
    QListView* listAfterGridWithFocusOn(const QString& name)
    {
        // Switches to the grid and back, so both views exist and the grid is hidden. Qt Test does
        // not run this function as a test, because it takes an argument. It returns null when a
        // view does not appear in time, so callers check the pointer before they use it.
        f->viewMode.toggle();
        if (!waitUntil([&] { return f->page->findChild<FilesGridView*>()->isVisible(); }))
            return nullptr;
        f->viewMode.toggle();
        QListView* rows = f->rows();
        if (!waitUntil([&] { return rows->isVisible(); }))
            return nullptr;
        f->page->activateWindow();
        const QRect rect = rows->visualRect(rows->model()->index(rowOf(rows, name), 0));
        // The click is made with Ctrl held, which selects the row instead of opening it. The
        // helper therefore leaves one item selected, and the tests that use it count on that.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        return rows;
    }

    // F2 and the item menu's "Renommer" each start a rename in the list whose field keeps
    // the focus (the hidden grid opens no field of its own to take it away); once the
    // rename is done the list's rows have the focus again.
    void renameStartsInTheList_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("F2") << false;
        QTest::newRow("Renommer") << true;
    }
    void renameStartsInTheList()
    {
        QFETCH(bool, fromMenu);
        QVERIFY(openPage());
        QListView* rows = listAfterGridWithFocusOn(QStringLiteral("Projets 2026"));
        QVERIFY(rows && rows->hasFocus());
        // Both paths act on the same item: the menu receives it directly, and F2 finds it through
        // the selection left by the helper.
        if (fromMenu) {
            f->page->actions().showItemOrSelectionMenu(
                itemNamed(QStringLiteral("Projets 2026")), rows->mapToGlobal(QPoint(40, 40)));
            QVERIFY(waitUntil([&] { return menuLabels(f->page->window()).contains(QStringLiteral("Renommer")); }));
            for (QAbstractButton* entry : f->page->window()->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                if (entry->text() == QStringLiteral("Renommer") && !entry->isHidden())
                    entry->click();
            }
        } else {
            QTest::keyClick(rows, Qt::Key_F2);
        }
        auto* list = f->page->findChild<FilesListView*>();
        // Waits for the focus and not merely for the field, since a field without it would not
        // receive what the user types.
        QVERIFY(waitUntil([&] { return list->renameField() && list->renameField()->editor()->hasFocus(); }));
        QVERIFY(!f->page->findChild<FilesGridView*>()->renameField());
        // Gives deferred events a chance to run. A focus change still in the queue would otherwise
        // take the field away after the check.
        QCoreApplication::processEvents();
        QVERIFY(list->renameField() && list->renameField()->isVisible());

        // The editor belongs to the rename field, so this pointer is good only while the rename is
        // open. Nothing below touches it after Enter.
        QLineEdit* edit = list->renameField()->editor();
        edit->setText(QStringLiteral("Projets 2027"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The new name in the list is the sign that the service accepted the rename and the
        // listing followed. The focus is judged after that.
        QVERIFY(waitUntil([&] { return rowOf(rows, QStringLiteral("Projets 2027")) >= 0; }));
        QVERIFY(rows->hasFocus());
    }

    // The keys the help lists, typed with the focus on the rows.
    void listKeysWithTheFocusOnTheRows()
    {
        QVERIFY(openPage());
        QListView* rows = listAfterGridWithFocusOn(QStringLiteral("Documents"));
        QVERIFY(rows && rows->hasFocus());
        // The arrow checks are relative to this row, so they hold wherever the listing places
        // "Documents", provided a row follows it.
        const int documents = rowOf(rows, QStringLiteral("Documents"));
        QCOMPARE(rows->currentIndex().row(), documents);

        // Arrows move the current row, drawn with its focus ring.
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), documents + 1);
        // Qt sets this attribute on the window once the keyboard is used to move about, and styles
        // consult it before they draw a focus ring.
        QVERIFY(rows->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(rows->currentIndex().row(), documents);

        // Échap clears the selection; Suppr asks before deleting the selected item.
        QCOMPARE(f->page->selection().count(), 1);
        // Starts from the one item that the helper's click selected. Space then selects the
        // current row again, so that Suppr has something to act on.
        QTest::keyClick(rows, Qt::Key_Escape);
        QCOMPARE(f->page->selection().count(), 0);
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(f->page->selection().count(), 1);
        QTest::keyClick(rows, Qt::Key_Delete);
        QVERIFY(waitUntil([&] { return f->page->window()->findChild<AppDialog*>() != nullptr; }));
        // Dismisses the question without confirming, so nothing is deleted.
        f->page->window()->findChild<AppDialog*>()->dismiss();
    }

    // F2 opens the field on the only selected item; Enter renames it on the service.
    void renameInPlaceFromTheKeyboard()
    {
        QVERIFY(openPage());
        // Selects through the page's selection and sends the key to the page, so neither the focus
        // nor the current row of the list is involved.
        f->page->selection().toggle(itemNamed(QStringLiteral("Plage.jpg")));
        QTest::keyClick(f->page.get(), Qt::Key_F2);
        auto* list = f->page->findChild<FilesListView*>();
        QVERIFY(waitUntil([&] { return list->renameField() && list->renameField()->isVisible(); }));
        QLineEdit* edit = list->renameField()->editor();
        QCOMPARE(edit->selectedText(), QStringLiteral("Plage"));
        // A name with a separator is refused inside the field. The check for exactly one PATCH at
        // the end proves that this attempt sent nothing.
        edit->setText(QStringLiteral("a/b"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(list->renameField() && !list->renameField()->message().isEmpty());
        // The whole reason shows, however narrow the name column, without hiding the name.
        QLabel* reason = list->renameField()->messageLabel();
        QVERIFY(reason->isVisible());
        // The text is fully visible either because the label is wide enough for it on one line, or
        // because it has wrapped to more than two lines' height.
        QVERIFY(reason->width() >= reason->fontMetrics().horizontalAdvance(reason->text())
            || reason->height() > 2 * reason->fontMetrics().height());
        // Brings the editor into the coordinates of the label's parent, because the two rectangles
        // can be compared only in the same system.
        const QRect editArea(edit->mapTo(reason->parentWidget(), QPoint(0, 0)), edit->size());
        QVERIFY(!reason->geometry().intersects(editArea));
        edit->setText(QStringLiteral("Plage de sable.jpg"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowOf(f->rows(), QStringLiteral("Plage de sable.jpg")) >= 0; }));
        const QList<RecordedRequest> patches = f->files->service.requestsTo("PATCH", "/api/v1/drives/d1/items/:id");
        QCOMPARE(patches.size(), 1);
        // The body holds the name and nothing else, so a rename cannot move the item at the same
        // time.
        QCOMPARE(patches.first().jsonObject(), (QJsonObject { { "name", "Plage de sable.jpg" } }));
        // The item was selected before the rename, and the selection is empty once it is done.
        QCOMPARE(f->page->selection().count(), 0);
    }

    // In the list only a folder's row starts a drag; a file's row stays where it is.
    void onlyFolderRowsOfTheListAreDragged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("folder") << "Documents" << true;
        QTest::newRow("file") << "Plage.jpg" << false;
    }
    void onlyFolderRowsOfTheListAreDragged()
    {
        QFETCH(QString, name);
        QFETCH(bool, dragged);
        QVERIFY(openPage());
        QListView* rows = f->rows();
        QWidget* viewport = rows->viewport();
        const QPoint at = rows->visualRect(rows->model()->index(rowOf(rows, name), 0)).center();
        bool started = false;
        // A drag runs its own event loop: it is looked for, and ended, from within it.
        QTimer::singleShot(0, this, [&] {
            started = f->page->findChild<QDrag*>() != nullptr;
            // Ending the drag here is what lets the test continue, because the move event below
            // does not return while the drag runs.
            if (started)
                QDrag::cancel();
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // Three times the distance at which Qt counts a movement as a drag, so the threshold is
        // passed in a single step.
        const QPoint to = at + QPoint(QApplication::startDragDistance() * 3, 0);
        // A move names no button as its cause but reports the left one as held. Without that
        // second value it would be mere hovering and start no drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // For a file no drag loop has run, so the timer is still pending and fires here. It
        // captures locals by reference, so it must have run before the function ends.
        QCoreApplication::processEvents();
        QCOMPARE(started, dragged);
    }

    // Moving a selection tells the picker about its first item only: that item is greyed
    // when it is a folder; the other selected folders stay on offer.
    void movingASelectionGreysOnlyItsFirstFolder_data()
    {
        // The order of the names matters: the items are selected in this order, and the first one
        // is what the picker is told about.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("greyed");
        QTest::newRow("file first, then a folder")
            << QStringList { "Plage.jpg", "Documents" } << QStringList {};
        QTest::newRow("folder first, then a file")
            << QStringList { "Documents", "Plage.jpg" } << QStringList { "Documents" };
        // "Documents" is moving too but stays on offer, since it comes second.
        QTest::newRow("two folders") << QStringList { "Photos de vacances", "Documents" }
                                     << QStringList { "Photos de vacances" };
    }
    void movingASelectionGreysOnlyItsFirstFolder()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, greyed);
        QVERIFY(openPage());
        for (const QString& name : selected)
            f->page->selection().toggle(itemNamed(name));
        // Opens the picker and returns while it is still up. Its rows are loaded from the service,
        // hence the wait for both folders.
        f->page->actions().moveSelected();
        QWidget* window = f->page->window();
        QVERIFY(waitUntil([&] {
            return folderRowNamed(window, QStringLiteral("Documents"))
                && folderRowNamed(window, QStringLiteral("Photos de vacances"));
        }));
        // The row carries its state as a dynamic property. A row on which it was never set reads
        // as false, which counts as not greyed.
        for (const QString& name : { QStringLiteral("Documents"), QStringLiteral("Photos de vacances") })
            QVERIFY2(folderRowNamed(window, name)->property("disabledRow").toBool() == greyed.contains(name),
                qPrintable(name));
        auto* dialog = window->findChild<AppDialog*>();
        QVERIFY(dialog);
        // The first action closes the picker without moving anything: the rows disappear and the
        // selection is as large as before.
        static_cast<QAbstractButton*>(dialog->actions().first())->click();
        QVERIFY(waitUntil([&] { return !folderRowNamed(window, QStringLiteral("Documents")); }));
        QCOMPARE(f->page->selection().count(), selected.size());
    }

    // Two selected folders are greyed with the current one; their sub-folders are out of
    // reach; a folder behind more than 100 files is still offered.
    void moveDialogGreysEveryMovingFolder()
    {
        // Builds a drive of its own and not the fixture's, because the test needs a set depth and
        // a root with more than a hundred entries.
        FakeDriveTree tree(QStringLiteral("d9"));
        const QString a = tree.addFolder(tree.rootId(), QStringLiteral("A"));
        const QString b = tree.addFolder(tree.rootId(), QStringLiteral("B"));
        const QString here = tree.addFolder(tree.rootId(), QStringLiteral("Ici"));
        const QString c = tree.addFolder(tree.rootId(), QStringLiteral("C"));
        // Gives A a child, so that A's missing expand button is due to its being greyed and not to
        // its being empty.
        tree.addFolder(a, QStringLiteral("Sous A"));
        const QString c1 = tree.addFolder(c, QStringLiteral("C1"));
        const QString c2 = tree.addFolder(c1, QStringLiteral("C2"));
        for (int i = 0; i < 120; ++i)
            tree.addFile(tree.rootId(), QStringLiteral("f%1").arg(i), "text/plain", 1);
        // Added after the 120 files, so it is not among the first hundred entries of the root.
        tree.addFolder(tree.rootId(), QStringLiteral("Apres cent"));
        // C2 does have a subfolder. Its missing expand button therefore comes from the limit on
        // depth and not from a lack of content.
        tree.addFolder(c2, QStringLiteral("Trop profond"));
        FakeService service;
        // Has to come before baseUrl() is read further down, as the client is built from that
        // address.
        QVERIFY(service.start());
        tree.serve(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
        FilesRemoteDatasource remote(client, clock);
        FilesRepositoryImpl files(remote, clock);

        // The request names the drive, the folder the items are in and the folders being moved.
        // The view uses the repository declared before it, and locals are destroyed in reverse
        // order, so the view goes first.
        MoveFolderTree view(files, MoveDestinationRequest { "d9", here, { a, b } });
        view.resize(420, 380);
        view.show();
        // The folder behind the files arrives last, so once it shows, the rest of the root is
        // there as well.
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("Apres cent")); }));
        for (const QString& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Ici") }) {
            QWidget* row = folderRowNamed(&view, name);
            QVERIFY2(row->property("disabledRow").toBool(), qPrintable(name));
            // A greyed folder cannot be opened, so no destination inside a folder that is itself
            // being moved can be reached.
            QVERIFY(!row->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand")));
            QTest::mouseClick(row, Qt::LeftButton);
            QVERIFY(!view.selectedId());
        }
        QVERIFY(!folderRowNamed(&view, QStringLiteral("Sous A")));

        // Tapping C selects it; again clears it.
        QSignalSpy selections(&view, &MoveFolderTree::selectionChanged);
        QTest::mouseClick(folderRowNamed(&view, QStringLiteral("C")), Qt::LeftButton);
        QCOMPARE(view.selectedId(), std::optional<QString>(c));
        QTest::mouseClick(folderRowNamed(&view, QStringLiteral("C")), Qt::LeftButton);
        QVERIFY(!view.selectedId());
        // One signal for the choice and one for clearing it. The earlier clicks on greyed rows
        // came before the spy and are covered by the empty selection.
        QCOMPARE(selections.size(), 2);

        // Three levels at most: C2 shows, without an expand button.
        folderRowNamed(&view, QStringLiteral("C"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand"))->click();
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("C1")); }));
        folderRowNamed(&view, QStringLiteral("C1"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand"))->click();
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("C2")); }));
        QVERIFY(
            !folderRowNamed(&view, QStringLiteral("C2"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand")));

        // By keys alone: Tab reaches the folders and passes the greyed ones by, the arrows
        // go from folder to folder and open or close a level, Space chooses; the keyboard
        // stays on its folder while the tree is redrawn.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Closes C again, so the keyboard part starts from a collapsed tree and with no folder
        // chosen.
        folderRowNamed(&view, QStringLiteral("C"))->findChild<QAbstractButton*>(QStringLiteral("moveFolderExpand"))->click();
        QVERIFY(waitUntil([&] { return !folderRowNamed(&view, QStringLiteral("C1")); }));
        QWidget* first = folderRowNamed(&view, QStringLiteral("A"))->nextInFocusChain();
        // The focus chain lists widgets that Tab would skip too, so the loop filters for rows that
        // accept Tab. The chain is a ring and leads back to the view, which ends the loop if no
        // row qualifies, and the name check then fails.
        while (first != &view
            && (first->objectName() != QLatin1String("moveFolderRow") || !(first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        // The search starts at A, passes B and "Ici", which are greyed as well, and stops at C.
        QCOMPARE(first->accessibleName(), QStringLiteral("C"));
        first->setFocus();
        // The focused widget is asked for anew at each step and not kept in a variable, because
        // redrawing the tree may replace the rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(waitUntil([&] { return folderRowNamed(&view, QStringLiteral("C1")); }));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("C"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("C1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Moving with the arrows has chosen nothing: the choice follows from Space, and the focus
        // stays on the row.
        QCOMPARE(view.selectedId(), std::optional<QString>(c1));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("C1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up has gone back to the parent, so Left now acts on C and closes its level.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(waitUntil([&] { return !folderRowNamed(&view, QStringLiteral("C1")); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter chooses as Space does, and the new choice replaces C1.
        QCOMPARE(view.selectedId(), std::optional<QString>(c));
        // There is no folder above C that can be chosen, as A, B and "Ici" are greyed, so the
        // focus stays where it is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("C"));
    }

    // Checks that a failed root lookup turns into a readable message inside the tree. The answer
    // is registered before the view is built, so the view's first request already meets it.
    void moveDialogShowsWhyTheRootFailed()
    {
        FakeService service;
        QVERIFY(service.start());
        service.on("GET", "/api/v1/drives/d9/root", FakeResponse::error(503, "Indisponible"));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC));
        FilesRemoteDatasource remote(client, clock);
        FilesRepositoryImpl files(remote, clock);
        MoveFolderTree view(files, MoveDestinationRequest { "d9", "x", {} });
        view.show();
        QVERIFY(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("moveTreeErrorText")); }));
        // Compares only the beginning, which belongs to the tree. The rest depends on how the
        // failure is worded.
        QVERIFY(
            view.findChild<QLabel*>(QStringLiteral("moveTreeErrorText"))->text().startsWith("Erreur de chargement : "));
    }
};

// Makes the class known to the test runner. The generated moc file has to be included after the
// class, because a class with Q_OBJECT defined in a source file gets its meta-object code compiled
// as part of that same file.
KORVANE_TEST(ItemActionsUiTest)
#include "item_actions_ui_test.moc"

/*
 * Drives the trash page through real widgets with clicks, holds and keys, then checks what it
 * shows and what the fake service's trash still holds. Each test builds its own PageFixture:
 * start() sets the drive, the permission and the language, the fake trash or its answers are
 * prepared, and only then does show() create the page. Lists, permissions and dialogs arrive
 * asynchronously, so tests wait for a condition before they read or click. Widgets are found by
 * object name, which ties these tests to the names the page gives its parts.
 */
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "drives/drives_fixture.h"
#include "error_views/app_error_state_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/trash/presentation/trash_page.h"
#include "l10n/app_l10n.h"
#include "support/test_registry.h"
#include "trash_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace korvane::test {

namespace {

// Sees only the toasts active at the moment of the call, so callers poll it rather than read it
// once.
QStringList trashToasts(QWidget* window)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(window)->active())
        texts.append(toast->spec().message);
    return texts;
}

// Null counts as hidden, so the result of a findChild can be passed straight in. Visibility is
// judged relative to the window: a hidden ancestor inside it makes the widget hidden, whether or
// not the window itself is on screen.
bool trashShown(QWidget* widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

} // namespace

// The trash page on real widgets over the real trash holder, the active drive and the
// permission lookup, against the loopback fakes.
class TrashPageTest : public QObject {
    Q_OBJECT

    struct PageFixture {
        // Declared first because the permission cache borrows its clock. The window comes after
        // all of these and is therefore destroyed before them, taking the page with it while the
        // holders and services the page uses still exist.
        TrashFixture trash;
        DrivesFixture drives;
        PermissionCacheService permissions { trash.clock };
        QWidget window;
        // Owned by the window as its child, and null until show(), so button() and visibleNamed()
        // must not be called earlier.
        TrashPage* page = nullptr;

        bool start(const QString& permission, const QString& locale = QStringLiteral("fr"))
        {
            if (!trash.started || !drives.start())
                return false;
            // Two separate fake services answer: the drive's details come from the drives fixture,
            // while the permission lookup goes to the trash fixture's service, because
            // makePermission uses that fixture's client.
            drives.service.on("GET", "/api/v1/drives/d1", FakeResponse::data(driveJson("d1", "PERSONAL")));
            trash.service.on("GET", "/api/v1/drives/d1/items/:id/shares/resolved",
                FakeResponse::data(QJsonObject { { "effectivePermission", permission } }));
            // The drive is selected to completion before any page exists, so the page finds an
            // active drive when it is created.
            runTask(drives.cubit->select(QStringLiteral("d1")));
            // Provided on the window before the page becomes its child, so the page is built in
            // the tested language.
            AppL10n::provide(&window, locale);
            return true;
        }

        void show(int width)
        {
            window.resize(width, 700);
            page = new TrashPage(TrashPageDependencies {
                .activeDrive = *drives.cubit,
                .makeTrash = [this] {
                    // The page gets a holder of its own rather than the fixture's cubit, so tests
                    // read its state through page->trash(). It shares the fixture's broadcaster,
                    // cache and restorer.
                    return std::make_unique<TrashCubit>(*trash.remote, trash.deletions, *trash.local, *trash.restorer);
                },
                .makePermission = [this] {
                    // Each lookup is a new object, but they all share the one permission cache of
                    // this fixture.
                    return std::make_unique<ItemPermissionCubit>(*trash.client, permissions, trash.clock);
                }, .clock = trash.clock, .onBack = {} }, &window);
            // Sized by hand to the window's width, since this width is what decides between the
            // table and the compact list.
            page->resize(width, 700);
            window.show();
            page->show();
        }
        bool loaded()
        {
            // A loaded state is not enough: the retention widget must exist too, which shows that
            // the page has built its content from that state. The holder may still be null at
            // first, and a busy one is waited out, so this also serves after an action.
            return waitUntil([&] {
                const auto* state = page->trash() ? page->trash()->as<TrashLoaded>() : nullptr;
                return state && !state->busy && page->findChild<QWidget*>("trashRetention");
            });
        }
        // Returns the first match even if it is hidden, or null if there is none; pass it through
        // trashShown() before relying on it.
        QAbstractButton* button(const QString& name) const { return page->findChild<QAbstractButton*>(name); }
        // Counts visible matches only, since a widget can exist in the page while its layout is
        // hidden.
        int visibleNamed(const QString& name) const
        {
            int count = 0;
            for (QWidget* widget : page->findChildren<QWidget*>(name))
                count += trashShown(widget) ? 1 : 0;
            return count;
        }
    };

private Q_SLOTS:
    void layoutFollowsWidthAndRight_data()
    {
        // The widths sit on either side of the switch: 599 gives the compact list, 600 the table.
        // The EDIT row shows that being able to edit is not enough to delete for good.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("manage");
        QTest::newRow("599, manage") << 599 << "MANAGE" << false << true;
        QTest::newRow("600, manage") << 600 << "MANAGE" << true << true;
        QTest::newRow("600, edit") << 600 << "EDIT" << true << false;
        QTest::newRow("599, view") << 599 << "VIEW" << false << false;
    }
    void layoutFollowsWidthAndRight()
    {
        QFETCH(int, width);
        QFETCH(QString, permission);
        QFETCH(bool, table);
        QFETCH(bool, manage);
        PageFixture f;
        QVERIFY(f.start(permission));
        // The folder comes first because its size or detail text is read at the end from the first
        // label found.
        f.trash.trash.add("d1", { "dir1", "a" });
        f.show(width);
        QVERIFY(f.loaded());
        // The permission arrives separately from the list. With the right to manage, both rows
        // must also have their delete button, since mayManage() can turn true before the rows have
        // followed; without it there is no button to wait for.
        QVERIFY(waitUntil([&] { return f.page->mayManage() == manage && (!manage || f.visibleNamed("trashRowDelete") == 2); }));
        QCOMPARE(f.visibleNamed("trashTable"), table ? 1 : 0);
        QCOMPARE(f.visibleNamed("trashCompactList"), table ? 0 : 1);
        // The table has buttons with text and the list has icon buttons, under different names,
        // and only one of each pair may show. At 599 with MANAGE, trashRestoreAllIcon and
        // trashEmptyAllIcon are visible and trashRestoreAll is not.
        QCOMPARE(trashShown(f.button("trashRestoreAll")), table);
        QCOMPARE(trashShown(f.button("trashRestoreAllIcon")), !table);
        QCOMPARE(trashShown(f.button(table ? "trashEmptyAll" : "trashEmptyAllIcon")), manage);
        // Emptying destroys: its label and icon are in the error colour, restoring's are not.
        if (table && manage) {
            const ColorScheme colors = AppTheme::of(f.page).colors();
            QCOMPARE(qobject_cast<AppButton*>(f.button("trashEmptyAll"))->foregroundColor(), colors.error);
            QCOMPARE(qobject_cast<AppButton*>(f.button("trashRestoreAll"))->foregroundColor(), colors.primary);
        }
        // Restoring does not depend on the right: both rows offer it even with VIEW.
        QCOMPARE(f.visibleNamed("trashRowRestore"), 2);
        QCOMPARE(f.visibleNamed("trashRowDelete"), manage ? 2 : 0);
        // A folder reads "—" in the table's size column and "Dossier" in the list.
        const QString folderText = table ? f.page->findChild<QLabel*>("trashRowSize")->text()
                                         : f.page->findChild<QLabel*>("trashRowDetail")->text();
        QCOMPARE(folderText, table ? QStringLiteral("—") : QStringLiteral("Dossier"));
    }

    // Held, a row (table or compact) opens its menu at the window's top-left corner; a
    // plain tap opens nothing.
    void holdingARowOpensItsMenu_data()
    {
        // 900 and 500 lie well on either side of the 600 pixel switch, so the table row and the
        // compact row are both held and tapped.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hold");
        QTest::newRow("table row held") << 900 << true;
        QTest::newRow("compact row held") << 500 << true;
        QTest::newRow("table row tapped") << 900 << false;
        QTest::newRow("compact row tapped") << 500 << false;
    }
    void holdingARowOpensItsMenu()
    {
        QFETCH(int, width);
        QFETCH(bool, hold);
        PageFixture f;
        QVERIFY(f.start(QStringLiteral("MANAGE")));
        f.trash.trash.add("d1", { "a" });
        f.show(width);
        QVERIFY(f.loaded());
        // The right must have arrived before the row is held, because the menu is expected to
        // offer deletion as well as restoring.
        QVERIFY(waitUntil([&] { return f.page->mayManage() && f.visibleNamed("trashRowDelete") == 1; }));
        QWidget* row = f.page->findChild<QWidget*>("trashRow");
        QVERIFY(row);
        const QPoint at(60, row->height() / 2);
        // QTest sends the events to the row itself whatever lies on top, so this makes sure that
        // the chosen point is one where a real press would not land on a button.
        QVERIFY(!row->childAt(at) || !qobject_cast<QAbstractButton*>(row->childAt(at)));
        // Looked up again at each call, in the window rather than the page; null while no menu is
        // open.
        const auto menu = [&] { return f.window.findChild<QWidget*>("selectionMenu"); };
        if (!hold) {
            QTest::mouseClick(row, Qt::LeftButton, {}, at);
            // Longer than a hold lasts: the release ended it.
            QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() * 2);
            QVERIFY(!menu());
            return;
        }
        QTest::mousePress(row, Qt::LeftButton, {}, at);
        // The button stays down while this polls with the event loop running, which lets the hold
        // run its course. The release comes only once the menu is there.
        QTRY_VERIFY(menu());
        QTest::mouseRelease(row, Qt::LeftButton, {}, at);
        // The release after the hold must neither close the menu nor open a second one.
        QCOMPARE(f.window.findChildren<QWidget*>("selectionMenu").size(), 1);
        QStringList entries;
        for (QAbstractButton* entry : menu()->findChildren<QAbstractButton*>("menuEntry"))
            entries << entry->text();
        QVERIFY2(entries.contains(QStringLiteral("Restaurer")), qPrintable(entries.join(',')));
        QVERIFY2(entries.contains(QStringLiteral("Supprimer définitivement")), qPrintable(entries.join(',')));
        auto* card = menu()->findChild<QWidget*>("menuCard");
        // The expected place comes from the popup's own placement function, given the window's
        // corner, its size and 2 entries. The test therefore fixes the anchor and the number of
        // entries, not pixel values.
        QCOMPARE(card->geometry(),
            ActionMenuPopup::placeCard(ActionMenuPopup::Kind::Selection, QPoint(0, 0), f.window.size(), 2));
    }

    // Each row opens its confirmation, answers yes and reads the snackbar that follows.
    void confirmationsAndSnackbars_data()
    {
        // An empty title means that the action opens no dialog, and an empty snackbar that the
        // outcome is read from the fake trash instead. The button's object name serves as the
        // action.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("inTrash");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("snackbar");
        QTest::newRow("fr empty one") << "fr" << "trashEmptyAll" << 1 << "Vider la corbeille ?"
                                      << "1 élément sera supprimé définitivement. Cette action est irréversible."
                                      << "Corbeille vidée (1 élément)";
        QTest::newRow("fr empty three") << "fr" << "trashEmptyAll" << 3 << "Vider la corbeille ?"
                                        << "Les 3 éléments seront supprimés définitivement. Cette action est irréversible."
                                        << "Corbeille vidée (3 éléments)";
        // With 25 items the page has not listed them all, so the question gives no count and
        // speaks of the whole trash. The count appears only in the snackbar, once the trash has
        // been emptied.
        QTest::newRow("fr empty with a further page")
            << "fr" << "trashEmptyAll" << 25 << "Vider la corbeille ?"
            << "Toute la corbeille sera supprimée définitivement, y compris les éléments non affichés. Cette action est irréversible."
            << "Corbeille vidée (25 éléments)";
        QTest::newRow("en empty with a further page")
            << "en" << "trashEmptyAll" << 25 << "Empty trash?"
            << "The whole trash will be permanently deleted, including the items not shown. This action is irreversible."
            << "Trash emptied (25 items)";
        QTest::newRow("fr restore all") << "fr" << "trashRestoreAll" << 2 << "Tout restaurer ?"
                                        << "Les 2 éléments seront restaurés à leur emplacement d'origine."
                                        << "2 éléments restaurés.";
        QTest::newRow("en restore one") << "en" << "trashRestoreAll" << 1 << "Restore everything?"
                                        << "1 item will be restored to its original location." << "1 item restored.";
        // The only id is "t1", and the title quotes the item's name, "t1.txt", rather than its id.
        QTest::newRow("fr delete for good") << "fr" << "trashRowDelete" << 1 << "Supprimer \"t1.txt\" définitivement ?"
                                            << "Cette action est irréversible. Le fichier sera supprimé de MinIO et le quota décrémenté."
                                            << QString();
        QTest::newRow("en delete for good") << "en" << "trashRowDelete" << 1 << "Permanently delete \"t1.txt\"?"
                                            << "This action is irreversible. The file will be removed from MinIO and the quota decremented."
                                            << QString();
        QTest::newRow("fr restore one") << "fr" << "trashRowRestore" << 1 << QString() << QString()
                                        << "Élément restauré.";
        QTest::newRow("en restore one row") << "en" << "trashRowRestore" << 1 << QString() << QString()
                                            << "Item restored.";
    }
    void confirmationsAndSnackbars()
    {
        QFETCH(QString, locale);
        QFETCH(QString, action);
        QFETCH(int, inTrash);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, snackbar);
        PageFixture f;
        QVERIFY(f.start("MANAGE", locale));
        // For a count of 3 this puts t1, t2 and t3 in the trash before the page makes its first
        // read.
        f.trash.trash.add("d1", numberedIds("t", inTrash));
        f.show(900);
        QVERIFY(f.loaded());
        // The buttons that destroy appear only once the permission is known, which may be after
        // the list has loaded, so the click waits for the button itself.
        QVERIFY(waitUntil([&] { return trashShown(f.button(action)); }));
        f.button(action)->click();
        // Restoring a single row acts at once, so for those rows the test goes straight from the
        // click to the snackbar.
        if (!title.isEmpty()) {
            QLabel* shownTitle = nullptr;
            // The lambda stores the label it finds, so the pointer can be used directly once the
            // wait succeeds.
            QVERIFY(waitUntil([&] { return (shownTitle = f.window.findChild<QLabel*>("dialogTitle")) != nullptr; }));
            QCOMPARE(shownTitle->text(), title);
            QCOMPARE(f.window.findChild<QLabel*>("dialogMessage")->text(), message);
            f.window.findChild<QAbstractButton*>("trashDialogConfirm")->click();
        }
        if (snackbar.isEmpty()) {
            // With no message to look for, the end is seen on both sides: the service holds
            // nothing more, and the page is back in a loaded state that is not busy.
            QVERIFY(waitUntil([&] { return f.trash.trash.trashedIds("d1").isEmpty() && f.loaded(); }));
            return;
        }
        QVERIFY(waitUntil([&] { return trashToasts(&f.window).contains(snackbar); }));
    }

    // Names read as they are, on one line cut with "…" at the row's width (the tooltip
    // holds them whole), in the table and the list; the confirmation quotes them so too.
    void namesReadAsTheyAre_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("table") << 900;
        QTest::newRow("list") << 420;
    }
    void namesReadAsTheyAre()
    {
        QFETCH(int, width);
        PageFixture f;
        QVERIFY(f.start("MANAGE"));
        // U+202E makes the text after it display from right to left, so this name would look like
        // "factureexe.pdf" although it ends in ".exe". The page is expected to leave the character
        // out.
        const QString overridden = QStringLiteral("facture\u202Efdp.exe");
        // 300 letters and the extension make 304 characters, too wide for a row at either tested
        // width.
        const QString longName = QString(300, QLatin1Char('w')) + QStringLiteral(".txt");
        // Builds the whole JSON item so that the name can differ from the id, which the plain
        // add() used by the other tests does not offer.
        const auto item = [](const QString& id, const QString& name) {
            return QJsonObject { { "id", id }, { "driveId", "d1" }, { "name", name }, { "type", "FILE" },
                { "parentId", "root-d1" }, { "sizeBytes", 10 }, { "createdAt", "2026-05-01T08:00:00Z" },
                { "updatedAt", "2026-05-02T09:30:00Z" } };
        };
        f.trash.trash.addItem("d1", item("t1", overridden));
        f.trash.trash.addItem("d1", item("t2", longName));
        f.trash.trash.addItem("d1", item("t3", QStringLiteral("deux\nlignes.txt")));
        f.show(width);
        QVERIFY(f.loaded());
        // All three names and delete buttons must be visible before the labels are collected,
        // otherwise the loops below could run over a partial list.
        QVERIFY(waitUntil([&] { return f.visibleNamed("trashRowName") == 3 && f.visibleNamed("trashRowDelete") == 3; }));
        QStringList shown;
        for (QLabel* name : f.page->findChildren<QLabel*>("trashRowName")) {
            // A label may be cut to its width only after a layout pass, so each text is recorded
            // once it really fits. Reading it earlier could pick up the full name.
            QVERIFY(waitUntil(
                [&] { return name->fontMetrics().horizontalAdvance(name->text()) <= name->contentsRect().width(); }));
            shown << name->text();
        }
        // With the override character dropped, the remaining letters keep their stored order, and
        // a line break in a name becomes a space.
        QVERIFY(shown.contains(QStringLiteral("facturefdp.exe")));
        QVERIFY(shown.contains(QStringLiteral("deux lignes.txt")));
        QVERIFY(std::any_of(shown.begin(), shown.end(),
            [](const QString& text) { return text.startsWith(QStringLiteral("www")) && text.endsWith(QChar(0x2026)); }));
        for (QLabel* name : f.page->findChildren<QLabel*>("trashRowName")) {
            // Zero-width spaces are taken out before comparing, since they only offer places to
            // break the line. What remains must be the full name of 304 characters.
            if (name->text().startsWith(QStringLiteral("www")))
                QCOMPARE(name->toolTip().remove(QChar(0x200B)), longName);
        }

        // The first row is expected to be t1: the title checked below must quote its name, and t1
        // must be the one that leaves the trash.
        f.page->findChildren<QAbstractButton*>("trashRowDelete").first()->click();
        QLabel* title = nullptr;
        QVERIFY(waitUntil([&] { return (title = f.window.findChild<QLabel*>("dialogTitle")) != nullptr; }));
        // Zero-width spaces are ignored here as well, and contains() leaves aside the wording
        // around the name.
        QVERIFY2(QString(title->text()).remove(QChar(0x200B)).contains(QStringLiteral("facturefdp.exe")),
            qPrintable(title->text()));
        f.window.findChild<QAbstractButton*>("trashDialogConfirm")->click();
        QVERIFY(waitUntil([&] { return !f.trash.trash.trashedIds("d1").contains(QStringLiteral("t1")); }));
    }

    // Checks the requests as well as the content: cancelling must leave "a" in the trash without
    // an emptying request having been recorded.
    void cancelledDeletionChangesNothing()
    {
        PageFixture f;
        QVERIFY(f.start("MANAGE"));
        f.trash.trash.add("d1", { "a" });
        f.show(900);
        QVERIFY(f.loaded());
        QVERIFY(waitUntil([&] { return trashShown(f.button("trashEmptyAll")); }));
        f.button("trashEmptyAll")->click();
        QAbstractButton* cancel = nullptr;
        QVERIFY(waitUntil([&] { return (cancel = f.window.findChild<QAbstractButton*>("trashDialogCancel")) != nullptr; }));
        QCOMPARE(cancel->text(), QStringLiteral("Annuler"));
        cancel->click();
        // The dialog has to be gone before the requests are counted, so that the cancellation has
        // been handled by then.
        QVERIFY(waitUntil([&] { return !f.window.findChild<QAbstractButton*>("trashDialogCancel"); }));
        QCOMPARE(f.trash.service.requestsTo("POST", "/api/v1/drives/:d/trash:empty").size(), 0);
        QCOMPARE(f.trash.trash.trashedIds("d1"), QStringList { "a" });
    }

    // A trash that could not be read says so in a snackbar that waits for its "Réessayer"
    // (no display time runs), beside the error view's own retry; the action reads the
    // trash again and the snackbar goes. In English, "Retry".
    void loadFailureWaitsForRetry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("retry");
        QTest::newRow("fr") << "fr" << "Réessayer";
        QTest::newRow("en") << "en" << "Retry";
    }
    void loadFailureWaitsForRetry()
    {
        QFETCH(QString, locale);
        QFETCH(QString, retry);
        PageFixture f;
        QVERIFY(f.start("MANAGE", locale));
        int lists = 0;
        // Replaces the list answer before the page exists. The first read fails with a 500 and
        // each later one returns an empty list, so one retry is enough to recover.
        f.trash.service.on("GET", "/api/v1/drives/d1/trash", [&lists](const RecordedRequest&) {
            return ++lists == 1 ? FakeResponse::error(500, "panne") : FakeResponse::data(QJsonArray {});
        });
        f.show(900);
        ErrorSnackbar* snackbar = nullptr;
        // loaded() would not do here, as the first read ends in an error; the snackbar is what
        // marks the end of that read.
        QVERIFY(waitUntil([&] { return (snackbar = ErrorSnackbar::current(f.page)) != nullptr; }));
        auto* action = snackbar->findChild<QAbstractButton*>("snackbarAction");
        QVERIFY(action);
        QVERIFY(action->isVisible());
        QCOMPARE(action->text(), retry);
        QVERIFY(!snackbar->findChild<QTimer*>("displayTimer")->isActive());
        // The error view and its own button stay visible while the snackbar is up, so there are
        // two ways to retry at once.
        QVERIFY(trashShown(f.page->findChild<AppErrorStateView*>()));
        QVERIFY(trashShown(f.page->findChild<QAbstractButton*>("korvaneTonalButton")));

        // The keys reach it from the page, then its close button, and Entrée presses it.
        f.window.activateWindow();
        // Without an active window the application has no focus widget, and the key presses below
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.page->findChild<QAbstractButton*>("korvaneTonalButton")->setFocus(Qt::TabFocusReason);
        // The number of tab stops in between is left open but limited to 20, so a snackbar that
        // the keys cannot reach fails the comparison below instead of looping for ever.
        for (int presses = 0; presses < 20 && QApplication::focusWidget() != action; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        QCOMPARE(QApplication::focusWidget(), action);
        // One Tab further must reach the close button, and going back must return to the action,
        // so the two are neighbours in both directions.
        QTest::keyClick(action, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), snackbar->findChild<QWidget*>("snackbarClose"));
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), action);
        QTest::keyClick(action, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(f.page) == nullptr; }));
        // The focused button disappears with the snackbar, so the focus must have moved to the
        // page or to something inside it; a lost focus, with no focus widget, fails here.
        QVERIFY(f.page->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f.page);
        QVERIFY(waitUntil([&] { return f.page->trash()->is<TrashLoaded>(); }));
        QVERIFY(!trashShown(f.page->findChild<AppErrorStateView*>()));
        // One failed read and one retry: pressing the action must read the trash once, not twice.
        QCOMPARE(lists, 2);
    }
};

KORVANE_TEST(TrashPageTest)

} // namespace korvane::test

#include "trash_page_test.moc"

/*
 * Drives the composed application window against a scripted service and checks what a signed-in
 * user sees: the root folder's listing, the window's fit on a small screen, the change from one
 * drive to another, and the undo of a deletion. Each test registers its answers on the fixture's
 * service before it signs in, so the requests that follow find them. From there it acts through
 * widgets or page actions and polls with waitUntil, because the answers arrive through the event
 * loop. The helpers look the listing up afresh on each call, so a page replaced by navigation is
 * not read through an old pointer.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/presentation/drive_card.h"
#include "features/drives/presentation/drive_card_header.h"
#include "features/drives/presentation/workspaces_overview_page.h"
#include "features/files/presentation/drive_selector_card.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/undo_snackbar.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "features/shell/presentation/root_scaffold.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_trash.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QListView>
#include <QSize>
#include <QTest>

namespace korvane::test {

namespace {

// Reads the display text of column 0 of the "filesRows" list, in model order. A missing page or
// list gives an empty result instead of a failure, so the function can be polled while the page is
// still being built. An empty result therefore does not prove that a folder is empty; the tests
// compare with a non-empty list.
QStringList listedNames(const KorvaneApp& app)
{
    QStringList names;
    auto* page = app.findChild<FilesBrowserPage*>();
    auto* rows = page ? page->findChild<QListView*>(QStringLiteral("filesRows")) : nullptr;
    if (!rows)
        return names;
    for (int row = 0; row < rows->model()->rowCount(); ++row)
        names.append(rows->model()->index(row, 0).data().toString());
    return names;
}

// Finds the first row whose shown name equals the given one exactly and takes the item behind it
// from the model. The result is empty when there is no listing or no such row, so callers check it
// before use.
std::optional<DriveItem> listedItem(const KorvaneApp& app, const QString& name)
{
    auto* page = app.findChild<FilesBrowserPage*>();
    auto* rows = page ? page->findChild<QListView*>(QStringLiteral("filesRows")) : nullptr;
    if (!rows)
        return std::nullopt;
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        if (rows->model()->index(row, 0).data().toString() == name) {
            // Row numbers mean something to itemAt only if the view shows this model directly.
            // Behind a proxy model the cast gives null and the search ends without a result,
            // rather than with another row's item.
            if (auto* model = qobject_cast<FilesListModel*>(rows->model()))
                return model->itemAt(row);
        }
    }
    return std::nullopt;
}

// Clicks the first visible button with exactly this text and tells whether there was one. Hidden
// buttons with the same text are passed over. Used as a waitUntil condition it retries until the
// button appears, then clicks once, since the true result ends the wait.
bool clickVisible(QWidget& root, const QString& text)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text() == text) {
            button->click();
            // The loop must end here: click() runs the connected slots at once, and these may
            // delete buttons that are still in the list being walked.
            return true;
        }
    }
    return false;
}

// Looks for the text as a part of any visible label under root. Only QLabel is searched, so a
// button's caption does not count, and isVisible() also demands that the label's ancestors are
// shown.
bool showsText(QWidget& root, const QString& text)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(text))
            return true;
    }
    return false;
}

} // namespace

class FilesHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The application as composed at start-up: after sign-in, "/" lists the personal
    // drive's root folder from the service.
    void signedInHomeListsTheRootFolder()
    {
        // In each test the fixture is declared before the window, so the window is destroyed
        // first, while the locator its dependencies came from still exists.
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.addFolder(tree.rootId(), QStringLiteral("Documents"));
        tree.addFile(tree.rootId(), QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 4800);
        tree.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        f.signIn();
        // The location says only that the route was reached; the rows come with a later answer, so
        // the listing gets a wait of its own.
        QVERIFY(waitUntil([&] { return app.router().location() == QStringLiteral("/"); }));
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents", "Budget.xlsx" }; }));
        // The listing sits in the signed-in frame, with the sidebar and the rail.
        auto* frame = app.findChild<RootScaffold*>();
        QVERIFY(frame && frame->isVisible());
        QVERIFY(frame->findChild<QWidget*>(QStringLiteral("workspaceSidebar")));
        QVERIFY(frame->findChild<QWidget*>(QStringLiteral("context-rail-expanded")));

        // A second page on "/" finds the same browser, already open.
        app.router().go(QStringLiteral("/personal-drive"));
        app.router().go(QStringLiteral("/"));
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents", "Budget.xlsx" }; }));
        // One GET over both visits. The names alone would match after a second fetch as well, so
        // this count is what shows that the listing was kept.
        QCOMPARE(f.service.requestsTo("GET", tree.rootPath()).size(), 1);
    }

    // At the smallest supported size the signed-in window keeps its height once the
    // first folder is listed: nothing in it may ask for more room than the screen has.
    void signedInWindowFitsA1000By700Screen()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.addFolder(tree.rootId(), QStringLiteral("Documents"));
        tree.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1000, 700);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents" }; }));
        // Lets posted layout requests run, so the size hint read next already takes the listed
        // rows into account.
        QCoreApplication::processEvents();
        // The hint is what could push the window past 700 pixels; on failure the message is the
        // height it asked for.
        QVERIFY2(app.minimumSizeHint().height() <= 700, QByteArray::number(app.minimumSizeHint().height()).constData());
        QCOMPARE(app.size(), QSize(1000, 700));
        // The sidebar's footer, last in the window, stays on screen.
        auto* help = app.findChild<WorkspaceSidebar*>()->entryRow(QStringLiteral("help"));
        QVERIFY(help && help->isVisible());
        // isVisible() stays true for a widget that lies beyond the window's edge, so the row's
        // bottom edge is mapped into window coordinates. A row 40 high at y 650 would end at 690,
        // within 700.
        QVERIFY(help->mapTo(&app, QPoint(0, help->height())).y() <= app.height());
    }

    // "Espaces" in the sidebar shows every drive as a card; a card's header makes its
    // drive the active one and returns to the file browser.
    void workspacesEntryOpensTheOverviewAndItsDrives()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives",
            FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL"), rootDriveJson("d-org", "ORGANIZATION") }));
        f.service.on("GET", "/api/v1/drives/d-org", FakeResponse::data(rootDriveJson("d-org", "ORGANIZATION")));
        // The personal drive gets no items, so a listing of "Contrats" can come only from the
        // other drive.
        FakeDriveTree mine(QStringLiteral("d-me"));
        mine.serve(f.service);
        FakeDriveTree shared(QStringLiteral("d-org"));
        shared.addFolder(shared.rootId(), QStringLiteral("Contrats"));
        shared.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1300, 800);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return app.findChild<WorkspaceSidebar*>() != nullptr; }));
        ShellNavRow* entry = app.findChild<WorkspaceSidebar*>()->entryRow(QStringLiteral("workspaces"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Espaces"));
        QTest::mouseClick(entry, Qt::LeftButton);

        WorkspacesOverviewPage* overview = nullptr;
        // The pointer is set again on every try, so after the wait it is the page that was seen
        // visible with both cards.
        QVERIFY(waitUntil([&] {
            overview = app.findChild<WorkspacesOverviewPage*>();
            return overview && overview->isVisible() && overview->cards().size() == 2;
        }));
        // The service answers with d-me first and d-org second, and the second card is taken to be
        // d-org. The check of the active drive's id below would fail if the cards came in another
        // order.
        DriveCard* organisation = overview->cards().at(1);
        QTest::mouseClick(
            organisation->findChild<DriveCardHeader*>(QStringLiteral("driveCardHeader")), Qt::LeftButton, {}, QPoint(30, 20));
        QVERIFY(waitUntil([&] {
            // The state is asked for as loaded on each try and gives null while it is anything
            // else, so passing through other states does not end the wait.
            const auto* loaded = f.locator->get<ActiveDriveCubit>().as<ActiveDriveLoaded>();
            return loaded && loaded->drive.id == QLatin1String("d-org");
        }));
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Contrats" }; }));
        // findChild also finds hidden widgets, so this holds only once the overview is really
        // gone, not merely covered by the browser.
        QVERIFY(waitUntil([&] { return !app.findChild<WorkspacesOverviewPage*>(); }));
    }

    // "Changer" under the settings' "Drive actif" forgets the active drive and leaves the
    // settings in place; the files then offer the drives, the one chosen is listed there
    // and named under "Drive actif".
    void changingTheActiveDriveOffersTheDrivesInTheFiles()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives",
            FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL"), rootDriveJson("d-org", "ORGANIZATION") }));
        f.service.on("GET", "/api/v1/drives/d-org", FakeResponse::data(rootDriveJson("d-org", "ORGANIZATION")));
        FakeDriveTree mine(QStringLiteral("d-me"));
        mine.serve(f.service);
        FakeDriveTree shared(QStringLiteral("d-org"));
        shared.addFolder(shared.rootId(), QStringLiteral("Contrats"));
        shared.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1300, 800);
        app.show();
        f.signIn();
        RootScaffold* frame = nullptr;
        QVERIFY(waitUntil([&] {
            // Both conditions are needed before the settings are opened: the frame takes the
            // sidebar selection, and a drive must be loaded for the reset to have something to
            // forget.
            return (frame = app.findChild<RootScaffold*>()) && f.locator->get<ActiveDriveCubit>().is<ActiveDriveLoaded>();
        }));
        frame->selectSidebarEntry(QStringLiteral("settings"));
        QAbstractButton* change = nullptr;
        QVERIFY(waitUntil([&] {
            change = app.findChild<QAbstractButton*>(QStringLiteral("changeDrive"));
            return change && change->isVisible();
        }));
        // click() runs the connected slots before it returns, and the state is checked straight
        // after without a wait. The reset must therefore happen within the click, not after an
        // answer from the service.
        change->click();

        // "Changer" only resets: the settings stay, without a drive.
        QVERIFY(f.locator->get<ActiveDriveCubit>().is<ActiveDriveMissing>());
        QVERIFY(waitUntil([&] {
            auto* tile = app.findChild<QWidget*>(QStringLiteral("activeDrive"));
            return tile && tile->isVisible() && showsText(*tile, QStringLiteral("Aucun drive sélectionné"));
        }));
        // Gives a posted navigation or rebuild the chance to run, so that the check for the button
        // does not pass merely because it came too early. The button is looked up again, as the
        // tile may have made a new one.
        QCoreApplication::processEvents();
        change = app.findChild<QAbstractButton*>(QStringLiteral("changeDrive"));
        QVERIFY(change && change->isVisible());

        frame->selectSidebarEntry(QStringLiteral("home"));
        DriveSelectorCard* organisation = nullptr;
        QVERIFY(waitUntil([&] {
            // The cards are told apart by drive id, not by position, and hidden ones are skipped
            // because another page may hold cards too.
            for (DriveSelectorCard* card : app.findChildren<DriveSelectorCard*>()) {
                if (card->isVisible() && card->drive().id == QLatin1String("d-org"))
                    organisation = card;
            }
            return organisation != nullptr;
        }));
        organisation->click();
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Contrats" }; }));

        frame->selectSidebarEntry(QStringLiteral("settings"));
        QVERIFY(waitUntil([&] {
            auto* tile = app.findChild<QWidget*>(QStringLiteral("activeDrive"));
            return tile && tile->isVisible() && showsText(*tile, QStringLiteral("d-org"));
        }));
    }

    // A file deleted from the listing, alone or as the selection, goes to the service's
    // trash; "Annuler" on the snackbar takes it back out through the trash's restore and
    // the listing shows it again. A restore the service refuses is told and the file
    // stays in the trash.
    void undoOfADeletionRestoresThroughTheTrash_data()
    {
        // The first flag picks the way of deleting, the second makes the service turn the restore
        // down.
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one item, restored") << false << false;
        QTest::newRow("selection, restored") << true << false;
        QTest::newRow("selection, refused") << true << true;
    }
    // Both ways of deleting meet at the same confirmation button, and from there the steps are
    // shared until the restore's answer: the item reaches the trash, leaves the listing, and the
    // snackbar's button asks for it back.
    void undoOfADeletionRestoresThroughTheTrash()
    {
        QFETCH(bool, selection);
        QFETCH(bool, refused);
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.addFolder(tree.rootId(), QStringLiteral("Documents"));
        // The id is kept because the trash and the restore route know the file by id, while the
        // listing shows its name.
        const QString devis = tree.addFile(tree.rootId(), QStringLiteral("Devis.pdf"), QStringLiteral("application/pdf"), 4800);
        tree.serve(f.service);
        tree.serveOperations(f.service);
        FakeTrash trash(f.service);
        trash.takeDeletionsOf(tree, f.service);
        if (refused)
            trash.refuseRestore({ devis });

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1300, 800);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents", "Devis.pdf" }; }));
        auto* page = app.findChild<FilesBrowserPage*>();
        if (selection) {
            auto* rows = page->findChild<QListView*>(QStringLiteral("filesRows"));
            // An item view gets its mouse events on the viewport, and visualRect() is in viewport
            // coordinates. Row 1 is "Devis.pdf", as the wait above has settled the order, and the
            // Control-click selects it.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier,
                rows->visualRect(rows->model()->index(1, 0)).center());
            page->actions().deleteSelected();
        } else {
            const std::optional<DriveItem> item = listedItem(app, QStringLiteral("Devis.pdf"));
            QVERIFY(item);
            page->actions().onItemAction(*item, ItemAction::remove);
        }
        // The deletion waits for this confirmation. The button may appear a little later, hence
        // the polling.
        QVERIFY(waitUntil([&] { return clickVisible(app, QStringLiteral("Supprimer")); }));
        // Waiting for the trash first makes sure the deletion has reached the service before its
        // requests are counted.
        QVERIFY(waitUntil([&] { return trash.trashedIds(QStringLiteral("d-me")) == QStringList { devis }; }));
        // A selection goes through the batch route, a single item through its own.
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/drives/d-me/items:batchDelete").size(), selection ? 1 : 0);
        QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents" }; }));
        UndoSnackbar* snackbar = nullptr;
        QVERIFY(waitUntil([&] { return (snackbar = UndoSnackbar::current(&app)) != nullptr; }));
        auto* undo = snackbar->findChild<QAbstractButton*>(QStringLiteral("undoSnackbarAction"));
        QVERIFY(undo);
        QTest::mouseClick(undo, Qt::LeftButton);
        const QString restorePath = QStringLiteral("/api/v1/drives/d-me/trash/%1/restore").arg(devis);
        // Counts requests received, not restores carried out, so the wait ends in the refused case
        // too.
        QVERIFY(waitUntil([&] { return f.service.requestsTo("POST", restorePath).size() == 1; }));
        if (refused) {
            // The message shows that the refusal has been handled; only then does it mean
            // something that trash and listing are unchanged, so those two are checked without a
            // wait.
            QVERIFY(waitUntil([&] { return showsText(app, QStringLiteral("Restauration refusee")); }));
            QCOMPARE(trash.trashedIds(QStringLiteral("d-me")), QStringList { devis });
            QCOMPARE(listedNames(app), QStringList { "Documents" });
        } else {
            QVERIFY(waitUntil([&] { return listedNames(app) == QStringList { "Documents", "Devis.pdf" }; }));
            QVERIFY(trash.trashedIds(QStringLiteral("d-me")).isEmpty());
        }
    }
};

// The .moc file is included by hand because a Q_OBJECT class defined in a .cpp file has its
// meta-object code compiled in the same unit.
KORVANE_TEST(FilesHomeTest)
#include "files_home_test.moc"

} // namespace korvane::test

/*
 * Runs the favorites page and the menu of recent items over a loopback service and checks tiles,
 * menus, the busy, empty and error views, and the requests behind them. Each test builds a
 * FavoritesPageFixture, registers the answers its page will need, and only then makes the page. A
 * response can be held back to look at the state in between, or replaced to let a retry succeed.
 * The menu tests put recording or empty callbacks into QuickAccessActions, so no real dialog or
 * file is opened.
 */
#include "core/common/clock.h"
#include "error_views/app_error_state_view.h"
#include "error_views/error_snackbar.h"
#include "services/network/http_client.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "features/collaboration/data/favorites_remote_datasource.h"
#include "features/collaboration/presentation/favorites_page.h"
#include "features/collaboration/presentation/quick_access_actions.h"
#include "features/collaboration/presentation/recent_files_page.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "features/files/presentation/action_menu_popup.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// One element of the starred answer. The drive is fixed to d1 because the permission route of the
// tile menu test is registered for that drive.
QJsonObject starredJson(const QString& id, const QString& name, const QString& type, qint64 size)
{
    return QJsonObject { { "id", id }, { "driveId", "d1" }, { "name", name }, { "type", type }, { "sizeBytes", size } };
}

// Takes the place of a dialog: writes down which action was called and ends at once. The entry is
// a value parameter kept in the coroutine frame, while the list is only pointed to and has to
// outlive the task.
QCoro::Task<bool> noteDialog(QStringList* done, QString entry)
{
    done->append(entry);
    co_return false;
}

QCoro::Task<> noteStar(QStringList* done, QString entry)
{
    done->append(entry);
    co_return;
}

// The service is started before the client's options are read from it, and the started flag has to
// be checked by the test. The client stands before the data source built on it, so that it is
// destroyed after it.
struct FavoritesPageFixture {
    FavoritesPageFixture()
        : service(FakeService::Tls)
    {
        started = service.start();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<FavoritesRemoteDatasource>(*client, clock);
    }
    FakeService service;
    bool started = false;
    ManualClock clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FavoritesRemoteDatasource> remote;
};

// False for a widget that does not exist as well as for one that is hidden, itself or through a
// parent, so waits can begin before the view has been created.
bool shown(QWidget* page, const char* name)
{
    auto* widget = page->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

} // namespace

// The favorites page on screen, over the loopback service.
class FavoritesPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tiles show the name as plain text and the size or "Dossier"; the unstar blocks the
    // list under the busy layer until the service answers, and the last unstar shows
    // the empty view.
    void unstarFromTheList()
    {
        FavoritesPageFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/starred",
            FakeResponse::data(QJsonArray { starredJson("f1", "<b>Plan</b>.pdf", "FILE", 2048),
                starredJson("f2", "Projets", "FOLDER", 0) }));
        // The answer is held until releaseHeld, which freezes the page between the click and the
        // reply. Without that the busy layer could be gone before the test looks.
        fixture.service.on(
            "DELETE", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::data(QJsonObject {}).holdAfter(0));
        FavoritesPage page(std::make_unique<FavoritesCubit>(*fixture.remote));
        page.resize(600, 500);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChildren<FavoriteItemTile*>().size() == 2; }));
        QStringList details;
        for (QLabel* label : page.findChildren<QLabel*>("favoriteDetail"))
            details << label->text();
        // 2048 bytes read as 2.0 KB; the folder shows its word and not its size of 0.
        QCOMPARE(details, (QStringList { "2.0 KB", "Dossier" }));
        auto* name = page.findChildren<QLabel*>("favoriteName").first();
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), QStringLiteral("<b>Plan</b>.pdf"));

        page.findChildren<QToolButton*>("favoriteUnstar").first()->click();
        // A held response proves that the request has arrived, so the checks that follow look at
        // the page while it is waiting.
        QVERIFY(waitUntil([&] { return fixture.service.heldCount() == 1; }));
        QVERIFY(shown(&page, "favoritesBusy"));
        // The tile is gone although the service has not answered yet: the removal does not wait
        // for the reply.
        QCOMPARE(page.findChildren<FavoriteItemTile*>().size(), 1);
        fixture.service.releaseHeld();
        QVERIFY(waitUntil([&] { return !shown(&page, "favoritesBusy"); }));

        // Replaces the held answer, so the second unstar needs no release. It also has no body,
        // unlike the first one, and both must be taken as success.
        fixture.service.on("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::noContent());
        page.findChildren<QToolButton*>("favoriteUnstar").first()->click();
        QVERIFY(waitUntil([&] { return shown(&page, "favoritesEmpty"); }));
        // The empty view can appear before the service has seen the second request, because the
        // tile goes first. The count therefore needs a wait of its own.
        QVERIFY(waitUntil([&] {
            return fixture.service.requestsTo("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred").size() == 2;
        }));
    }

    // A failed load leaves the body empty under the error snackbar, whose "Réessayer"
    // loads the list again; no full-page error view.
    void failedLoadOffersRetryOverAnEmptyBody()
    {
        FavoritesPageFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::error(503, QStringLiteral("indisponible")));
        // Owns the page through the parent link. Declared after the fixture, it is destroyed first
        // and takes the page with it while the client still exists.
        QWidget window;
        window.resize(600, 500);
        auto* page = new FavoritesPage(std::make_unique<FavoritesCubit>(*fixture.remote), {}, &window);
        page->resize(600, 500);
        window.show();
        ErrorSnackbar* snackbar = nullptr;
        // The assignment inside the condition is intended: it keeps the pointer of the poll that
        // succeeded for the checks below.
        QVERIFY(waitUntil([&] { return (snackbar = ErrorSnackbar::current(page)) != nullptr; }));
        QVERIFY(shown(page, "favoritesError"));
        QVERIFY(!page->findChild<AppErrorStateView*>());
        // The error view exists and is on screen but has no child widgets: the message and its
        // action are in the snackbar alone.
        QVERIFY(page->findChild<QWidget*>("favoritesError")->findChildren<QWidget*>().isEmpty());
        auto* retry = snackbar->findChild<QAbstractButton*>("snackbarAction");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Réessayer"));

        // The good answer has to be in place before the click, because the retry sends its request
        // right after it. Two requests in total then mean one failed load and one retry, with no
        // automatic attempt between them.
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(QJsonArray { starredJson("f1", "Plan.pdf", "FILE", 10) }));
        retry->click();
        QVERIFY(waitUntil([&] { return page->findChildren<FavoriteItemTile*>().size() == 1; }));
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/starred").size(), 2);
    }

    // The tile menu offers "Ouvrir" for files only and "Partager…" with the manage right
    // only, beside the details and the unstar.
    void tileMenu_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("file, manage") << "FILE" << "MANAGE"
                                      << QStringList { "Ouvrir", "Afficher les détails", "Partager…",
                                             "Retirer des favoris" };
        QTest::newRow("file, view") << "FILE" << "VIEW"
                                    << QStringList { "Ouvrir", "Afficher les détails", "Retirer des favoris" };
        // A folder loses the open entry but keeps sharing, which shows that the two conditions are
        // independent of each other.
        QTest::newRow("folder, manage") << "FOLDER" << "MANAGE"
                                        << QStringList { "Afficher les détails", "Partager…", "Retirer des favoris" };
    }
    void tileMenu()
    {
        QFETCH(QString, type);
        QFETCH(QString, permission);
        QFETCH(QStringList, labels);
        FavoritesPageFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(QJsonArray { starredJson("s1", "Item", type, 10) }));
        fixture.service.on("GET", "/api/v1/drives/d1/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", permission } }));
        // Made anew for each row, so a permission cached for s1 by one row cannot answer for the
        // next. The factory below refers to it, and the page declared later is destroyed before
        // it.
        PermissionCacheService permissions(fixture.clock);
        QuickAccessActions actions;
        actions.openFile = [](QWidget*, const DriveItem&) {};
        actions.secondary.details = DetailsDialogContext {};
        actions.secondary.shareItem = [](QWidget*, DriveItem) -> QCoro::Task<bool> { co_return false; };
        actions.makeItemPermission
            = [&] { return std::make_unique<ItemPermissionCubit>(*fixture.client, permissions, fixture.clock); };
        FavoritesPage page(std::make_unique<FavoritesCubit>(*fixture.remote));
        page.setActions(actions);
        page.resize(600, 500);
        page.show();
        FavoriteItemTile* tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = page.findChild<FavoriteItemTile*>()) != nullptr; }));
        // The event is built by hand with the position in the tile and the matching one on the
        // screen. sendEvent delivers it before returning, so the object can live on the stack.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 10), tile->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(tile, &click);
        // In this test the name hides the helper function shown, which cannot be called from here
        // on.
        QStringList shown;
        QVERIFY(waitUntil([&] {
            // The condition runs many times; without the clearing, the labels of several passes
            // would add up. The menu counts as ready once its permission has been loaded, and
            // entries the user may not use can be present but hidden, so only the others are
            // collected.
            shown.clear();
            auto* popup = page.window()->findChild<ActionMenuPopup*>();
            if (!popup || popup->isLoading())
                return false;
            for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
                if (!entry->isHidden())
                    shown << entry->text();
            }
            return !shown.isEmpty();
        }));
        QCOMPARE(shown, labels);
    }

    // The recent items' menu: "Lien public" and "Partager…" with the manage right, each
    // entry but "Ouvrir" handed to the shared secondary actions.
    void recentItemMenu_data()
    {
        // Each row names the entry to click and the single line its callback must write, such as
        // "link:s1" for the public link of item s1.
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("effect");
        const QStringList all { "Ouvrir", "Afficher les détails", "Lien public", "Partager…", "Ajouter aux favoris" };
        QTest::newRow("manage, public link") << "MANAGE" << all << "Lien public" << "link:s1";
        QTest::newRow("manage, share") << "MANAGE" << all << "Partager…" << "share:s1";
        QTest::newRow("manage, star") << "MANAGE" << all << "Ajouter aux favoris" << "star:s1";
        // Without the manage right the public link and sharing are both missing. This row also
        // covers opening, the one entry that goes to openFile.
        QTest::newRow("view") << "VIEW" << QStringList { "Ouvrir", "Afficher les détails", "Ajouter aux favoris" }
                              << "Ouvrir" << "open:s1";
    }
    void recentItemMenu()
    {
        QFETCH(QString, permission);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        QFETCH(QString, effect);
        FavoritesPageFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/drives/d1/items/:id/shares/resolved",
            FakeResponse::data(QJsonObject { { "effectivePermission", permission } }));
        PermissionCacheService permissions(fixture.clock);
        QStringList done;
        QuickAccessActions actions;
        // Each callback writes a prefix of its own and the id of the item it received, so a click
        // led to the wrong action or the wrong item gives a different line.
        actions.openFile = [&done](QWidget*, const DriveItem& item) { done << "open:" + item.id; };
        actions.secondary.details = DetailsDialogContext {};
        actions.secondary.shareItem
            = [&done](QWidget*, DriveItem item) { return noteDialog(&done, QStringLiteral("share:") + item.id); };
        actions.secondary.openLinkSettings
            = [&done](QWidget*, DriveItem item) { return noteDialog(&done, QStringLiteral("link:") + item.id); };
        // Takes two ids; only the second, the item's, goes into the record.
        actions.secondary.starItem
            = [&done](QString, QString itemId) { return noteStar(&done, QStringLiteral("star:") + itemId); };
        actions.makeItemPermission
            = [&] { return std::make_unique<ItemPermissionCubit>(*fixture.client, permissions, fixture.clock); };
        // A bare widget is enough as the owner of the menu: the item is handed over directly, so
        // no list has to be loaded.
        QWidget list;
        list.resize(600, 500);
        list.show();
        DriveItem item;
        item.id = QStringLiteral("s1");
        item.driveId = QStringLiteral("d1");
        item.name = QStringLiteral("Rapport.pdf");
        item.kind = ItemKind::File;
        showRecentItemMenu(&list, list.mapToGlobal(QPoint(20, 20)), item, actions, {});
        ActionMenuPopup* popup = nullptr;
        QStringList shown;
        QVERIFY(waitUntil([&] {
            shown.clear();
            // Kept outside the condition because the popup is needed again for the click.
            popup = list.window()->findChild<ActionMenuPopup*>();
            if (!popup || popup->isLoading())
                return false;
            for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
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
        // The whole list is compared, so exactly one action may have run. A second callback would
        // make the lists differ for good, and the wait would end in a failure.
        QVERIFY(waitUntil([&] { return done == QStringList { effect }; }));
    }
};

KORVANE_TEST(FavoritesPageTest)
#include "favorites_page_test.moc"

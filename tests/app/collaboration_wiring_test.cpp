/*
 * Runs the composed application against scripted HTTP answers and checks that the notifications,
 * the activity feed, the shares and the recent files can be reached in it. Each case starts a
 * RootFixture, scripts the sign-in and drive answers, serves its fakes, then builds the app on the
 * fixture's locator, shows it and signs in. The answers have to be in place before the sign-in,
 * which sets off the loading. Pages and counts turn up asynchronously, so the cases poll with
 * waitUntil before they read a widget. Cubits taken from the same locator let them compare the
 * application's state with what is on screen.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/presentation/activity_page.h"
#include "features/collaboration/presentation/notification_bell.h"
#include "features/collaboration/presentation/notification_tile.h"
#include "features/collaboration/presentation/notifications_page.h"
#include "features/collaboration/presentation/recent_files_page.h"
#include "features/collaboration/presentation/recent_section_widget.h"
#include "features/collaboration/presentation/shared_with_me_page.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_notifications.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace korvane::test {

namespace {

// Wraps the logout in a plain task that runTask can drive. The session is held by pointer across
// the suspension, so it must outlive the task; the caller's fixture does.
QCoro::Task<> signOutForCollaboration(AuthCubit* session)
{
    co_await session->logout();
}

} // namespace

// The notifications and activity as the composed application reaches them.
class CollaborationWiringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Signed in: the bell counts the unread notifications and opens the list; the rail's
    // "Activité" opens the feed; signed out: the count is gone.
    void bellCountsAndOpensAndSignOutClears()
    {
        // Declared before the app, so it is destroyed after it: the app's dependencies come from
        // this fixture's locator.
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        // The drive id here must match the tree's below, as item requests are made under that id.
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeNotifications inbox;
        // Both notifications are dated ten minutes back (600 seconds), in UTC.
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-600);
        inbox.addNotification(
            QStringLiteral("n1"), QStringLiteral("SHARE_RECEIVED"), QStringLiteral("Plan partagé"), at);
        inbox.addNotification(QStringLiteral("n2"), QStringLiteral("MENTION"), QStringLiteral("@jeanne"), at);
        inbox.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return app.findChild<FilesBrowserPage*>() != nullptr; }));
        NotificationsBadgeCubit& badge = f.locator->get<NotificationsBadgeCubit>();
        // Two notifications were added and none was marked read, so the count settles at 2. The
        // tooltip and the drawer's row are then checked against this same number.
        QVERIFY(waitUntil([&] { return badge.state() == 2; }));
        NotificationBell* bell = nullptr;
        QVERIFY(waitUntil([&] { return (bell = app.findChild<NotificationBell*>()) != nullptr; }));
        QCOMPARE(bell->toolTip(), QStringLiteral("Notifications (2 non lues)"));

        bell->click();
        // One tile per notification: the list has loaded only when both are there.
        QVERIFY(waitUntil([&] { return app.findChildren<NotificationTile*>().size() == 2; }));
        auto* frame = app.findChild<RootScaffold*>();
        QVERIFY(frame);
        // The drawer's "Notifications" and the rail's "Activité" are offered.
        QVERIFY(frame->hasPage(QStringLiteral("notifications")));
        QVERIFY(frame->hasPage(QStringLiteral("activity")));
        // The drawer shows the same count beside its entry.
        auto* drawer = app.findChild<AppDrawer*>();
        QVERIFY(drawer);
        ShellNavRow* drawerEntry = drawer->entry(QStringLiteral("Notifications"));
        QVERIFY(drawerEntry);
        // The row's badge is optional text, not a number: "2" here, and no value at all rather
        // than "0" once signed out.
        QCOMPARE(drawerEntry->badge(), std::optional<QString>(QStringLiteral("2")));
        frame->showKey(QStringLiteral("activity"));
        QVERIFY(waitUntil([&] { return app.findChild<ActivityPage*>() != nullptr; }));

        runTask(signOutForCollaboration(&f.locator->get<AuthCubit>()));
        // The checks after this one do not wait, so the count must already be cleared by the time
        // the login path is reached.
        QVERIFY(waitUntil([&] { return app.router().location() == QStringLiteral("/login"); }));
        QCOMPARE(badge.state(), 0);
        // A count of 0 could also come from an empty inbox; this shows that the cubit itself has
        // stopped.
        QVERIFY(!badge.isRunning());
        // Reads the row found before the sign-out, so the drawer has to outlive the move to the
        // login path.
        QCOMPARE(drawerEntry->badge(), std::nullopt);
    }

    // A folder another user shared, opened from its notification: the file browser comes
    // up on the user's own drive with "« name » ouvert dans Fichiers."; the active drive
    // is not switched to the sharer's, which the user cannot list.
    void notifiedFolderKeepsTheActiveDrive()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        // The sharer's tree is never served as a whole. Only the shared folder's own item is
        // answered below, which is all the user may read of that drive.
        FakeDriveTree alice(QStringLiteral("d-alice"));
        const QString shared = alice.addFolder(alice.rootId(), QStringLiteral("Plan partagé"));
        // The short link answers with a redirect whose Location names both the drive and the item.
        // The notification carries only the item's id, so this is where "d-alice" can be learnt.
        FakeResponse redirect = FakeResponse::withStatus(302);
        redirect.headers.append({ "Location", ("/api/v1/drives/d-alice/items/" + shared).toUtf8() });
        f.service.on("GET", "/f/:token", redirect);
        f.service.on("GET", "/api/v1/drives/d-alice/items/" + shared, FakeResponse::data(alice.item(shared)));
        f.service.on("GET", "/api/v1/drives/d-alice", FakeResponse::error(403, QStringLiteral("Accès refusé")));
        FakeNotifications inbox;
        inbox.addNotification(QStringLiteral("n1"), QStringLiteral("SHARE_RECEIVED"), QStringLiteral("Plan partagé"),
            QDateTime::currentDateTimeUtc().addSecs(-60), shared);
        inbox.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        f.signIn();
        ActiveDriveCubit& activeDrive = f.locator->get<ActiveDriveCubit>();
        // The user's own drive must be active before the click, or the comparison at the end would
        // not prove that it stayed so. The cast gives null in any other state, hence the check on
        // the pointer.
        QVERIFY(waitUntil([&] {
            const auto* loaded = activeDrive.as<ActiveDriveLoaded>();
            return app.findChild<FilesBrowserPage*>() && loaded && loaded->drive.id == QLatin1String("d-me");
        }));
        NotificationBell* bell = nullptr;
        QVERIFY(waitUntil([&] { return (bell = app.findChild<NotificationBell*>()) != nullptr; }));
        bell->click();
        NotificationTile* tile = nullptr;
        QVERIFY(waitUntil([&] { return (tile = app.findChild<NotificationTile*>()) != nullptr && tile->isVisible(); }));
        KorvaToast* toasts = KorvaToast::of(&app);
        // Set before the click, so that the toast it raises is already shown without animation.
        toasts->setAnimationsEnabled(false);
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            // Looks through every active toast, since another one may be up at the same time.
            for (ToastView* toast : toasts->active()) {
                if (toast->spec().message == QStringLiteral("« Plan partagé » ouvert dans Fichiers."))
                    return true;
            }
            return false;
        }));
        // The notifications page may be kept hidden or be gone altogether; either will do, as long
        // as the browser is the one in sight.
        QVERIFY(waitUntil([&] {
            auto* page = app.findChild<FilesBrowserPage*>();
            auto* notifications = app.findChild<NotificationsPage*>();
            return page && page->isVisible() && (!notifications || !notifications->isVisible());
        }));
        // The state is read afresh, as it may have changed since the wait above.
        const auto* loaded = activeDrive.as<ActiveDriveLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->drive.id, QStringLiteral("d-me"));
        // A switch tried and then undone would leave "d-me" active too, but would show up here as
        // a request for the sharer's drive.
        QVERIFY(f.service.requestsTo("GET", "/api/v1/drives/d-alice").isEmpty());
    }

    // Goes to both paths through the router with an empty inbox, and asks only that each page
    // exists, not that it is visible.
    void routesShowThePages()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeNotifications inbox;
        inbox.serve(f.service);
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        f.signIn();
        // Waits for the sign-in's own navigation to end at the root, so that it cannot replace the
        // path asked for next.
        QVERIFY(waitUntil([&] { return app.router().location() == QStringLiteral("/"); }));
        app.router().go(QStringLiteral("/notifications"));
        QVERIFY(waitUntil([&] { return app.findChild<NotificationsPage*>() != nullptr; }));
        app.router().go(QStringLiteral("/activity"));
        QVERIFY(waitUntil([&] { return app.findChild<ActivityPage*>() != nullptr; }));
    }

    // "Partages" and "Fichiers récents" are branches of the frame: the bottom bar offers
    // them, their paths show their pages, and the drive's root shows the recent items
    // whose "Voir tout" leads to the recent files' branch.
    void sharesAndRecentFilesAreBranches()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeNotifications inbox;
        inbox.serve(f.service);
        const QJsonObject recent { { "id", "r1" }, { "driveId", "d-me" }, { "name", "Plan.xlsx" }, { "type", "FILE" } };
        // One recent item gives the root's recent section something to show; the shares are left
        // empty, so their page must come up without any entry.
        f.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::data(QJsonArray { recent }));
        f.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::data(QJsonArray {}));
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return app.router().location() == QStringLiteral("/"); }));

        // The buttons are found by an object name made of "bottomNav:" and the branch's path. They
        // are looked up once, without waiting, so the bar must exist as soon as the root path is
        // reached.
        auto* recentDestination = app.findChild<QAbstractButton*>(QStringLiteral("bottomNav:/recent"));
        auto* sharesDestination = app.findChild<QAbstractButton*>(QStringLiteral("bottomNav:/shared-with-me"));
        QVERIFY(recentDestination && sharesDestination);
        QCOMPARE(recentDestination->text(), QStringLiteral("Accueil"));
        QCOMPARE(sharesDestination->text(), QStringLiteral("Partages"));

        RecentSectionWidget* gallery = nullptr;
        // findChild also returns hidden widgets, so the visibility is part of the condition. The
        // button is searched for on each try because it may appear after the section itself.
        QVERIFY(waitUntil([&] { return (gallery = app.findChild<RecentSectionWidget*>()) && gallery->isVisible(); }));
        QAbstractButton* showAll = nullptr;
        QVERIFY(waitUntil([&] {
            showAll = gallery->findChild<QAbstractButton*>(QStringLiteral("recentShowAll"));
            return showAll && showAll->isVisible();
        }));
        showAll->click();
        QVERIFY(waitUntil([&] {
            auto* page = app.findChild<RecentFilesPage*>();
            return page && page->isVisible();
        }));

        // This branch is reached by its path, the recent files by the button above, so both ways
        // in are covered.
        app.router().go(QStringLiteral("/shared-with-me"));
        QVERIFY(waitUntil([&] {
            auto* page = app.findChild<SharedWithMePage*>();
            return page && page->isVisible();
        }));
    }
};

// The class is declared in a source file, so the moc output included next supplies the meta-object
// code its Q_OBJECT needs to link.
KORVANE_TEST(CollaborationWiringTest)
#include "collaboration_wiring_test.moc"

} // namespace korvane::test

// Runs the root view, signed in, over the loopback fake service with notifications, an
// activity feed and a drive whose files they name: `--scene home` (the files, the bell
// with its count), `notifications` (the list: today and earlier; one of them a folder of
// another user's drive shared with the user, whose drive the user may not open), `unread-empty` (the
// unread filter with nothing unread), `activity` (the feed) or `details` (the details of
// a file on its "Activite" tab), `favorites` (the starred items), `favorites-busy` (an
// unstar the service has not answered yet) or `favorites-empty`; `shared` ("Partages",
// "Avec moi"), `shared-by-me`, `shared-public-empty` (the "Publics" filter with no public
// share), `recent` (the recent files' branch), `recent-559` and `recent-560` (the page
// alone, its cards given exactly that width); `--theme dark`. `--desktop` puts a recording desktop
// notification service on the session bus and, once signed in, a new notification
// arrives: what is sent to the desktop is printed (run it under dbus-run-session).
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "desktop/freedesktop_notification_sink.h"
#include "desktop/system_notifier.h"
#include "design_system/theme/theme_cubit.h"
#include "app/startup/quick_access_wiring.h"
#include "core/common/clock.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/presentation/recent_file_card.h"
#include "features/collaboration/presentation/recent_files_page.h"
#include "features/collaboration/presentation/segmented_choice.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/files/presentation/details_dialog.h"
#include "features/shell/presentation/root_scaffold.h"
#include "recording_notification_server.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_notifications.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

// The strings and the task are kept in the coroutine's frame, so they stay valid however often the
// login suspends. The answer itself is scripted in main through answerSignIn().
QCoro::Task<> previewSignIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// Adds the notifications and the activity entries from oldest to newest. The two ids come from the
// fake drive, so the entries that carry them point to items the service really serves.
void seedInbox(korvane::test::FakeNotifications& inbox, const QString& planId, const QString& folderId)
{
    // Every time below is derived from this one instant, so the gaps between entries stay the same
    // however long the seeding takes.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime yesterday = now.addDays(-1);
    // Takes the calendar day and sets a local wall-clock time on it, then converts to UTC. In a
    // UTC+1 zone, 8:15 yesterday is sent as 7:15 UTC, and shown in local time it reads 8:15 again.
    const auto at
        = [](const QDateTime& day, int hour, int minute) { return QDateTime(day.date(), QTime(hour, minute)).toUTC(); };
    inbox.addNotification(QStringLiteral("n1"), QStringLiteral("QUOTA_WARNING"),
        QStringLiteral("Votre espace est utilisé à 85 %."), at(yesterday, 8, 15), {}, true);
    // No tree holds "gone-item", so following this notification ends in the 404 of the "/f/:token"
    // route in main, as for a share that has been withdrawn.
    inbox.addNotification(QStringLiteral("n2"), QStringLiteral("SHARE_REVOKED"),
        QStringLiteral("Luc Bernard ne partage plus « Archives 2024 » avec vous."), at(yesterday, 17, 42),
        QStringLiteral("gone-item"), true);
    // The long sentence with its nested quotation shows how a row wraps.
    inbox.addNotification(QStringLiteral("n3"), QStringLiteral("MENTION"),
        QStringLiteral("Claire Dubois vous a mentionnée dans un commentaire sur « Plan de charge.xlsx » : "
                       "« @Jeanne peux-tu vérifier les totaux du T3 ? »"),
        now.addSecs(-45 * 60).toUTC(), planId);
    inbox.addNotification(QStringLiteral("n4"), QStringLiteral("SHARE_RECEIVED"),
        QStringLiteral("Marc Petit a partagé le dossier « Projets clients » avec vous."), now.addSecs(-20 * 60).toUTC(),
        folderId);
    // The markup in the text shows whether the list displays it literally. No item id is passed,
    // so this notification leads to no file.
    inbox.addNotification(QStringLiteral("n5"), QStringLiteral("SYSTEM_NOTICE"),
        QStringLiteral("<b>Maintenance</b> prévue samedi de 22 h à 23 h."), now.addSecs(-5 * 60).toUTC());

    // The sequence numbers rise with the times, 11 for the oldest up to 16 for the newest. Keep
    // both in step when adding an entry, or the feed's order by number and by date would disagree.
    inbox.addActivity(QStringLiteral("a1"), 11, QStringLiteral("FILE_UPLOADED"),
        QStringLiteral("Vous avez envoyé « Plan de charge.xlsx »"), at(yesterday, 10, 2), planId, true);
    inbox.addActivity(QStringLiteral("a2"), 12, QStringLiteral("FILE_RENAMED"),
        QStringLiteral("Claire Dubois a renommé « plan v2.xlsx » en « Plan de charge.xlsx »"), at(yesterday, 14, 30),
        planId, true);
    inbox.addActivity(QStringLiteral("a3"), 13, QStringLiteral("SHARE_GRANTED"),
        QStringLiteral("Vous avez partagé « Projets clients » avec Marc Petit"), now.addSecs(-50 * 60).toUTC(),
        folderId);
    // Neither this entry nor the deletion below passes an item id, so the feed also shows rows
    // without a target.
    inbox.addActivity(QStringLiteral("a4"), 14, QStringLiteral("FILE_MOVED"),
        QStringLiteral("Marc Petit a déplacé « Devis 2026.pdf » dans « Projets clients »"),
        now.addSecs(-30 * 60).toUTC());
    inbox.addActivity(QStringLiteral("a5"), 15, QStringLiteral("VERSION_RESTORED"),
        QStringLiteral("Claire Dubois a restauré la version 3 de « Plan de charge.xlsx »"),
        now.addSecs(-12 * 60).toUTC(), planId);
    inbox.addActivity(QStringLiteral("a6"), 16, QStringLiteral("FILE_DELETED"),
        QStringLiteral("Vous avez supprimé « brouillon.txt »"), now.addSecs(-2 * 60).toUTC());
}

// Builds one item as the service would send it. An empty mime type is what marks a folder: the
// type becomes "FOLDER" and the "mimeType" key is left out altogether, not sent empty.
QJsonObject previewItem(const QString& id, const QString& drive, const QString& name, const QString& mime, qint64 size,
    const QDateTime& updated)
{
    QJsonObject item { { "id", id }, { "driveId", drive }, { "name", name },
        { "type", mime.isEmpty() ? "FOLDER" : "FILE" }, { "sizeBytes", size },
        { "updatedAt", updated.toUTC().toString(Qt::ISODate) } };
    if (!mime.isEmpty())
        item.insert("mimeType", mime);
    return item;
}

// Wraps an item in a share. Recipients are invented from a count and start at "u-2", because "u-1"
// is the signed-in user: a count of 3 gives u-2, u-3 and u-4. A count of 0 sends an empty list.
QJsonObject previewShare(const QJsonObject& item, const QString& permission, bool publicLink, int recipients, int daysAgo)
{
    QJsonArray people;
    for (int k = 0; k < recipients; ++k)
        people.append(QJsonObject { { "userId", QStringLiteral("u-%1").arg(k + 2) } });
    return QJsonObject { { "item", item }, { "share", QJsonObject { { "permission", permission }, { "recipients", people } } },
        { "sharedByUserId", "u-7" }, { "sharedAt", QDateTime::currentDateTimeUtc().addDays(-daysAgo).toString(Qt::ISODate) },
        { "publicLink", publicLink } };
}

// The page size is always announced as 20, whatever the number of entries, so it is the total of
// pages that tells the client whether more can be asked for.
QJsonObject previewPage(const QJsonArray& data, int page, int totalPages)
{
    return QJsonObject { { "data", data },
        { "pagination", QJsonObject { { "page", page }, { "size", 20 }, { "totalPages", totalPages } } } };
}

// The shares with and by the user, two pages "with me"; the recent items across two
// drives.
void serveQuickAccess(korvane::test::FakeService& service, const QString& scene, const QString& planId,
    const QString& folderId)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString pdf = QStringLiteral("application/pdf");
    const QString sheet = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    const QString doc = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // Of the items shared with the user, only the first ever has a public link. Turning that one
    // off is enough to leave the "Publics" filter with no match in its scene.
    const bool noPublic = scene == QLatin1String("shared-public-empty");
    // Five different permissions, ages from 1 to 31 days, a folder and a name with angle brackets:
    // each row shows a different label, date or icon case.
    QJsonArray withMe { previewShare(previewItem("w1", "d-team", "Budget prévisionnel 2026.xlsx", sheet, 86'000, now), "EDIT", !noPublic, 0, 1),
        previewShare(previewItem("w2", "d-team", "Photos du séminaire", {}, 0, now), "VIEW", false, 0, 3),
        previewShare(previewItem("w3", "d-team", "Contrat <cadre> signé.pdf", pdf, 1'245'000, now), "COMMENT", false, 0, 8),
        previewShare(previewItem("w4", "d-team", "Charte graphique.pdf", pdf, 5'600'000, now), "OWNER", false, 0, 20),
        previewShare(previewItem("w5", "d-team", "Notes de réunion.txt", "text/plain", 3'100, now), "CONTRIBUTE", false, 0, 31) };
    // A second page with a single, older entry, so that loading more has a visible effect.
    QJsonArray withMeMore { previewShare(previewItem("w6", "d-team", "Rapport annuel.docx", doc, 420'000, now), "VIEW", false, 0, 40) };
    // Pages count from 0 here: page 0 gives the five entries, page 1 the last one, and a later
    // page an empty list, always with a total of 2. The arrays are captured by copy because the
    // handler answers long after this function has returned.
    service.on("GET", "/api/v1/drives/shared-with-me", [withMe, withMeMore](const korvane::test::RecordedRequest& request) {
        const int page = request.queryItem("page").toInt();
        return FakeResponse::json(200, previewPage(page == 0 ? withMe : page == 1 ? withMeMore : QJsonArray {}, page, 2));
    });
    // The first two entries reuse the ids of the fake drive's own file and folder, so they agree
    // with what the browser lists. The recipient counts of 3, 1 and 2 give both singular and
    // plural wordings.
    QJsonArray byMe { previewShare(previewItem(planId, "d-me", "Plan de charge.xlsx", sheet, 48'000, now), "EDIT", true, 3, 2),
        previewShare(previewItem(folderId, "d-me", "Projets clients", {}, 0, now), "VIEW", false, 1, 5),
        previewShare(previewItem("b3", "d-me", "Devis 2026.pdf", pdf, 2'457'600, now), "MANAGE", true, 2, 12) };
    service.on("GET", "/api/v1/drives/shared-by-me", FakeResponse::json(200, previewPage(byMe, 0, 1)));
    // Ordered from newest to oldest, from ten minutes to nine days ago, across "d-me" and
    // "d-team". Folders are mixed in with the files.
    QJsonArray recent { previewItem(planId, "d-me", "Plan de charge.xlsx", sheet, 48'000, now.addSecs(-600)),
        previewItem("r2", "d-team", "Compte rendu 12 mars.docx", doc, 184'320, now.addSecs(-3 * 3600)),
        previewItem("r3", "d-me", "Devis 2026.pdf", pdf, 2'457'600, now.addDays(-1)),
        previewItem(folderId, "d-me", "Projets clients", {}, 0, now.addDays(-2)),
        previewItem("r5", "d-team", "Notes de réunion.txt", "text/plain", 3'100, now.addDays(-3)),
        previewItem("r6", "d-team", "Photos du séminaire", {}, 0, now.addDays(-4)),
        previewItem("r7", "d-me", "Présentation client.pptx",
            "application/vnd.openxmlformats-officedocument.presentationml.presentation", 3'800'000, now.addDays(-9)) };
    // This list is asked for by offset, not by page number: offset 0 returns all seven items, and
    // another offset an empty list.
    service.on("GET", "/api/v1/drives/recent-items", [recent](const korvane::test::RecordedRequest& request) {
        const int offset = request.queryItem("offset").toInt();
        return FakeResponse::json(200, previewPage(offset == 0 ? recent : QJsonArray {}, 1, offset == 0 ? 2 : 2));
    });
}

// The recent files' page alone, its card grid brought to exactly `cardsWidth` pixels.
void showRecentPageAt(korvane::ServiceLocator& services, const korvane::KorvaneAppDependencies& dependencies,
    int cardsWidth)
{
    auto* page = new korvane::RecentFilesPage(services.create<korvane::RecentFilesCubit>(),
        korvane::quickAccessActionsOf(dependencies.filesBrowser(), {}, &services.get<korvane::Clock>()));
    // The page has no parent, so nothing else would delete it; it frees itself when its window is
    // closed.
    page->setAttribute(Qt::WA_DeleteOnClose);
    // A first guess at the space around the cards, corrected below from the real grid.
    page->resize(cardsWidth + 60, 760);
    page->move(0, 0);
    page->show();
    QTimer::singleShot(700, page, [page, cardsWidth] {
        auto* grid = page->findChild<korvane::RecentCardGrid*>();
        // Shifts the window by the grid's error. For 559, the page starts at 619; if the grid then
        // measures 571, the page becomes 619 + 559 - 571 = 607, and the grid loses the same 12
        // pixels. A grid that is missing or has no width yet leaves the page as it is.
        if (grid && grid->width() > 0)
            page->resize(page->width() + cardsWidth - grid->width(), page->height());
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-collaboration-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
        QStringLiteral("home, notifications, unread-empty, activity, details, favorites, favorites-busy, favorites-empty, "
                       "shared, shared-by-me, shared-public-empty, recent, recent-559 or recent-560"), QStringLiteral("scene"),
        QStringLiteral("notifications"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption desktopOption(
        QStringLiteral("desktop"), QStringLiteral("records desktop notifications on the session bus"));
    parser.addOptions({ sceneOption, themeOption, desktopOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    // Declared before the fixture, which receives a plain pointer to it, so it is destroyed after
    // the fixture. It stays null without `--desktop`.
    std::unique_ptr<korvane::SystemNotifier> notifier;
    if (parser.isSet(desktopOption)) {
        // The recording service has to be on the bus before the sink and the notifier are set up,
        // so that they find it there. A failure stops the program, since the run would have
        // nothing to record.
        if (!korvane::preview::RecordingNotificationServer::startInBackground(true))
            qFatal("the recording notification service could not be registered");
        std::vector<std::unique_ptr<korvane::NotificationSink>> sinks;
        // The vector holds move-only pointers, so the sink is pushed in and the whole list is then
        // handed over to the notifier, which becomes its owner.
        sinks.push_back(std::make_unique<korvane::FreedesktopNotificationSink>());
        notifier = std::make_unique<korvane::SystemNotifier>(std::move(sinks));
        notifier->init();
    }

    korvane::test::RootFixture fixture;
    // Set before start(), like the theme below, so the services are created with both already in
    // place.
    fixture.notifier = notifier.get();
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    // The drive id must match the one in the "me/drive" answer above. The ids the tree returns are
    // reused in the notifications, shares, recent items and starred items, which is what makes
    // those lists lead to real files.
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    const QString folderId = mine.addFolder(mine.rootId(), QStringLiteral("Projets clients"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    const QString planId = mine.addFile(mine.rootId(), QStringLiteral("Plan de charge.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 48'000);
    mine.serve(fixture.service);
    // A folder of Marc's own drive, shared with the user: the user may read the folder but
    // not Marc's drive itself.
    korvane::test::FakeDriveTree marcs(QStringLiteral("d-marc"));
    // This tree is never served as a whole: only the shared folder gets a route, and the drive
    // itself answers 403. Its root is there just to hold the folder.
    const QString marcFolderId = marcs.addFolder(marcs.rootId(), QStringLiteral("Dossier de Marc"));
    fixture.service.on("GET", "/api/v1/drives/d-marc/items/" + marcFolderId, FakeResponse::data(marcs.item(marcFolderId)));
    fixture.service.on("GET", "/api/v1/drives/d-marc", FakeResponse::error(403, QStringLiteral("Accès refusé")));
    // A notification's item id read as a permalink: the service redirects to the item.
    fixture.service.on("GET", "/f/:token", [planId, folderId, marcFolderId](const korvane::test::RecordedRequest& request) {
        const QString token = request.params.value(QStringLiteral("token"));
        // The folder on the other drive is redirected to an API path, while the user's own items
        // below are redirected to a "/drives/..." path, so the client meets both forms of
        // Location.
        if (token == marcFolderId)
            return FakeResponse::withStatus(302).withHeader("Location", ("/api/v1/drives/d-marc/items/" + token).toUtf8());
        // Whatever is neither of the user's two items, such as the "gone-item" of the inbox, is an
        // unknown link.
        if (token != planId && token != folderId)
            return FakeResponse::error(404, QStringLiteral("Lien introuvable"), QStringLiteral("NOT_FOUND"));
        return FakeResponse::withStatus(302).withHeader("Location", ("/drives/d-me/items/" + token).toUtf8());
    });
    korvane::test::FakeNotifications inbox;
    seedInbox(inbox, planId, folderId);
    // Added here and not in seedInbox() because it needs the other drive's folder id. At two
    // minutes old it is the most recent notification, ahead of the one from five minutes ago.
    inbox.addNotification(QStringLiteral("n7"), QStringLiteral("SHARE_RECEIVED"),
        QStringLiteral("Marc Petit a partagé le dossier « Dossier de Marc » avec vous."),
        QDateTime::currentDateTimeUtc().addSecs(-2 * 60), marcFolderId);
    inbox.serve(fixture.service);

    // The starred items, across two drives; an unstar is held unanswered for the busy view.
    QJsonArray starred;
    // For "favorites-empty" the array stays empty and the route still answers with success, so the
    // page shows its empty state and not an error.
    if (scene != QLatin1String("favorites-empty")) {
        const auto starredItem = [](const QString& id, const QString& drive, const QString& name, const QString& type,
                                     qint64 size) {
            return QJsonObject { { "id", id }, { "driveId", drive }, { "name", name }, { "type", type },
                { "sizeBytes", size } };
        };
        // The first two entries share their ids with the fake drive; the others exist only in this
        // list. One name holds angle brackets to show how it is rendered.
        starred = QJsonArray { starredItem(planId, "d-me", "Plan de charge.xlsx", "FILE", 48'000),
            starredItem(folderId, "d-me", "Projets clients", "FOLDER", 0),
            starredItem("s-3", "d-team", "Compte rendu <réunion> 12 mars.docx", "FILE", 184'320),
            starredItem("s-4", "d-team", "Photos du séminaire", "FOLDER", 0),
            starredItem("s-5", "d-me", "Devis 2026.pdf", "FILE", 2'457'600) };
    }
    fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(starred));
    fixture.service.on("PUT", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::noContent());
    // The answer is chosen when the routes are set up, so in the busy scene each unstar stays
    // pending, while in the others it succeeds at once.
    fixture.service.on("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred",
        scene == QLatin1String("favorites-busy") ? FakeResponse::data(QJsonObject {}).holdAfter(0)
                                                 : FakeResponse::noContent());

    // All routes are in place before the sign-in starts, so the first requests of the signed-in
    // views already find their answers.
    serveQuickAccess(fixture.service, scene, planId, folderId);

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // The dash keeps the plain "recent" scene out of this branch. The prefix is seven characters
    // long, so mid(7) of "recent-559" is "559", the card width. This path shows the page without
    // the root view, its router or the scene timers.
    if (scene.startsWith(QLatin1String("recent-"))) {
        korvane::fireAndForget(previewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
        showRecentPageAt(*fixture.locator, dependencies, scene.mid(7).toInt());
        return app.exec();
    }
    // Declared after the fixture, the fakes and the dependencies, so it is destroyed first and
    // does not outlive what it uses.
    korvane::KorvaneApp root(dependencies);
    root.resize(1280, 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(previewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    // A plain pointer that the closures can copy; the fixture keeps ownership and outlives the
    // root view.
    korvane::ServiceLocator* services = fixture.locator.get();
    const bool desktop = parser.isSet(desktopOption);
    // The dependencies and the inbox are captured by reference. That holds because they are locals
    // of main, which does not return before the event loop ends.
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, &dependencies, scene, services, planId, desktop, &inbox](const QString& location) {
            // Only the arrival at "/" starts a scene; the location changes that the scene itself
            // causes are ignored unless they lead back there.
            if (location != QLatin1String("/"))
                return;
            QTimer::singleShot(600, &root, [&root, &dependencies, scene, services, planId, desktop, &inbox] {
                // The frame is looked up after the wait, since it may not exist yet when the
                // location changes. Without it the rest is skipped, the desktop notification
                // included.
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                // The conditions are independent, and a scene can meet several: "unread-empty"
                // opens the list here and goes on further down. "home" meets none and stays on the
                // files.
                if (scene == QLatin1String("notifications") || scene == QLatin1String("unread-empty"))
                    frame->showPage(QStringLiteral("notifications"), false);
                if (scene == QLatin1String("activity"))
                    frame->showKey(QStringLiteral("activity"));
                if (scene.startsWith(QLatin1String("favorites")))
                    frame->showKey(QStringLiteral("favorites"));
                if (scene == QLatin1String("recent"))
                    frame->showKey(QStringLiteral("recent"));
                // The prefix covers "shared", "shared-by-me" and "shared-public-empty": all open
                // the same page, and the last two then change a choice on it.
                if (scene.startsWith(QLatin1String("shared")))
                    frame->showKey(QStringLiteral("shared"));
                if (scene == QLatin1String("shared-by-me") || scene == QLatin1String("shared-public-empty")) {
                    QTimer::singleShot(400, &root, [&root, scene] {
                        // "shared-by-me" picks entry 1 of the direction choice;
                        // "shared-public-empty" picks entry 2 of the filter choice and leaves the
                        // direction alone, so it filters the shares received. Both names are
                        // object names set by the page, and an unknown one changes nothing.
                        const char* name = scene == QLatin1String("shared-by-me") ? "sharedDirections" : "sharedFilters";
                        const int index = scene == QLatin1String("shared-by-me") ? 1 : 2;
                        if (auto* choice = root.findChild<korvane::SegmentedChoice*>(QLatin1String(name)))
                            choice->setCurrent(index);
                    });
                }
                if (scene == QLatin1String("favorites-busy")) {
                    QTimer::singleShot(500, &root, [&root] {
                        // The list is fetched from the service, so the buttons are looked up only
                        // after a wait. Clicking the first sends the unstar whose answer is held
                        // back; the check avoids calling first() on an empty list.
                        const auto stars = root.findChildren<QAbstractButton*>(QStringLiteral("favoriteUnstar"));
                        if (!stars.isEmpty())
                            stars.first()->click();
                    });
                }
                if (scene == QLatin1String("unread-empty")) {
                    QTimer::singleShot(400, &root, [&root] {
                        // Everything is marked read first, and the filter is pressed 400 ms later,
                        // when the service has had time to answer. In the opposite order, the
                        // filter would open on a list that still has unread entries.
                        for (auto* button :
                            root.findChildren<QAbstractButton*>(QStringLiteral("notificationsMarkAllRead")))
                            button->click();
                        QTimer::singleShot(400, &root, [&root] {
                            for (auto* button :
                                root.findChildren<QAbstractButton*>(QStringLiteral("notificationsUnreadFilter")))
                                button->click();
                        });
                    });
                }
                if (scene == QLatin1String("details")) {
                    const korvane::FilesBrowserPageDependencies page = dependencies.filesBrowser();
                    // The item is filled in by hand, without waiting for the browser's listing.
                    // Its id and drive id are those of the served file, so the dialog's requests
                    // for it have a match; the size is left at its default.
                    korvane::DriveItem plan;
                    plan.id = planId;
                    plan.driveId = QStringLiteral("d-me");
                    plan.name = QStringLiteral("Plan de charge.xlsx");
                    plan.kind = korvane::ItemKind::File;
                    plan.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
                    korvane::openDetailsDialog(frame,
                        korvane::DetailsDialogContext { .browser = &page.browser,
                            .thumbnails = page.thumbnails,
                            .makeActivityTab = page.makeActivityTab },
                        plan, 3);
                }
                if (desktop) {
                    // A share arrives after the first look: the badge announces it.
                    QTimer::singleShot(1500, &root, [services, &inbox] {
                        // The inbox is changed while already being served. The text mixes angle
                        // brackets and an ampersand, to show in the recorded output what form such
                        // characters take on their way to the desktop.
                        inbox.addNotification(QStringLiteral("n6"), QStringLiteral("SHARE_RECEIVED"),
                            QStringLiteral("Léa <Martin> a partagé « R&D <2026> » avec vous."),
                            QDateTime::currentDateTimeUtc());
                        // Asks for the count right away, so the new entry is noticed at a known
                        // moment of the run.
                        services->get<korvane::NotificationsBadgeCubit>().refreshNow();
                    });
                }
            });
        });
    return app.exec();
}

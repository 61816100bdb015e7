// Runs the root view, signed in, over the loopback fake service with notifications, an
// activity feed and a drive whose files they name: `--scene home` (the files, the bell
// with its count), `notifications` (the list: today and earlier), `unread-empty` (the
// unread filter with nothing unread), `activity` (the feed) or `details` (the details of
// a file on its "Activite" tab), `favorites` (the starred items), `favorites-busy` (an
// unstar the service has not answered yet) or `favorites-empty`; `--theme dark`. `--desktop` puts a recording desktop
// notification service on the session bus and, once signed in, a new notification
// arrives: what is sent to the desktop is printed (run it under dbus-run-session).
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/desktop/freedesktop_notification_sink.h"
#include "core/desktop/system_notifier.h"
#include "design_system/theme/theme_cubit.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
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

QCoro::Task<> previewSignIn(korvane::AuthCubit* session)
{
    co_await session->login(QStringLiteral("jeanne.martin@exemple.fr"), QStringLiteral("motdepasse"));
}

void seedInbox(korvane::test::FakeNotifications& inbox, const QString& planId, const QString& folderId)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime yesterday = now.addDays(-1);
    const auto at
        = [](const QDateTime& day, int hour, int minute) { return QDateTime(day.date(), QTime(hour, minute)).toUTC(); };
    inbox.addNotification(QStringLiteral("n1"), QStringLiteral("QUOTA_WARNING"),
        QStringLiteral("Votre espace est utilisé à 85 %."), at(yesterday, 8, 15), {}, true);
    inbox.addNotification(QStringLiteral("n2"), QStringLiteral("SHARE_REVOKED"),
        QStringLiteral("Luc Bernard ne partage plus « Archives 2024 » avec vous."), at(yesterday, 17, 42),
        QStringLiteral("gone-item"), true);
    inbox.addNotification(QStringLiteral("n3"), QStringLiteral("MENTION"),
        QStringLiteral("Claire Dubois vous a mentionnée dans un commentaire sur « Plan de charge.xlsx » : "
                       "« @Jeanne peux-tu vérifier les totaux du T3 ? »"),
        now.addSecs(-45 * 60).toUTC(), planId);
    inbox.addNotification(QStringLiteral("n4"), QStringLiteral("SHARE_RECEIVED"),
        QStringLiteral("Marc Petit a partagé le dossier « Projets clients » avec vous."), now.addSecs(-20 * 60).toUTC(),
        folderId);
    inbox.addNotification(QStringLiteral("n5"), QStringLiteral("SYSTEM_NOTICE"),
        QStringLiteral("<b>Maintenance</b> prévue samedi de 22 h à 23 h."), now.addSecs(-5 * 60).toUTC());

    inbox.addActivity(QStringLiteral("a1"), 11, QStringLiteral("FILE_UPLOADED"),
        QStringLiteral("Vous avez envoyé « Plan de charge.xlsx »"), at(yesterday, 10, 2), planId, true);
    inbox.addActivity(QStringLiteral("a2"), 12, QStringLiteral("FILE_RENAMED"),
        QStringLiteral("Claire Dubois a renommé « plan v2.xlsx » en « Plan de charge.xlsx »"), at(yesterday, 14, 30),
        planId, true);
    inbox.addActivity(QStringLiteral("a3"), 13, QStringLiteral("SHARE_GRANTED"),
        QStringLiteral("Vous avez partagé « Projets clients » avec Marc Petit"), now.addSecs(-50 * 60).toUTC(),
        folderId);
    inbox.addActivity(QStringLiteral("a4"), 14, QStringLiteral("FILE_MOVED"),
        QStringLiteral("Marc Petit a déplacé « Devis 2026.pdf » dans « Projets clients »"),
        now.addSecs(-30 * 60).toUTC());
    inbox.addActivity(QStringLiteral("a5"), 15, QStringLiteral("VERSION_RESTORED"),
        QStringLiteral("Claire Dubois a restauré la version 3 de « Plan de charge.xlsx »"),
        now.addSecs(-12 * 60).toUTC(), planId);
    inbox.addActivity(QStringLiteral("a6"), 16, QStringLiteral("FILE_DELETED"),
        QStringLiteral("Vous avez supprimé « brouillon.txt »"), now.addSecs(-2 * 60).toUTC());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-collaboration-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
        QStringLiteral("home, notifications, unread-empty, activity, details, favorites, favorites-busy or favorites-empty"), QStringLiteral("scene"),
        QStringLiteral("notifications"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption desktopOption(
        QStringLiteral("desktop"), QStringLiteral("records desktop notifications on the session bus"));
    parser.addOptions({ sceneOption, themeOption, desktopOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    std::unique_ptr<korvane::SystemNotifier> notifier;
    if (parser.isSet(desktopOption)) {
        if (!korvane::preview::RecordingNotificationServer::startInBackground(true))
            qFatal("the recording notification service could not be registered");
        std::vector<std::unique_ptr<korvane::NotificationSink>> sinks;
        sinks.push_back(std::make_unique<korvane::FreedesktopNotificationSink>());
        notifier = std::make_unique<korvane::SystemNotifier>(std::move(sinks));
        notifier->init();
    }

    korvane::test::RootFixture fixture;
    fixture.notifier = notifier.get();
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    const QString folderId = mine.addFolder(mine.rootId(), QStringLiteral("Projets clients"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    const QString planId = mine.addFile(mine.rootId(), QStringLiteral("Plan de charge.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 48'000);
    mine.serve(fixture.service);
    // A notification's item id read as a permalink: the service redirects to the item.
    fixture.service.on("GET", "/f/:token", [planId, folderId](const korvane::test::RecordedRequest& request) {
        const QString token = request.params.value(QStringLiteral("token"));
        if (token != planId && token != folderId)
            return FakeResponse::error(404, QStringLiteral("Lien introuvable"), QStringLiteral("NOT_FOUND"));
        return FakeResponse::withStatus(302).withHeader("Location", ("/drives/d-me/items/" + token).toUtf8());
    });
    korvane::test::FakeNotifications inbox;
    seedInbox(inbox, planId, folderId);
    inbox.serve(fixture.service);

    // The starred items, across two drives; an unstar is held unanswered for the busy view.
    QJsonArray starred;
    if (scene != QLatin1String("favorites-empty")) {
        const auto starredItem = [](const QString& id, const QString& drive, const QString& name, const QString& type,
                                     qint64 size) {
            return QJsonObject { { "id", id }, { "driveId", drive }, { "name", name }, { "type", type },
                { "sizeBytes", size } };
        };
        starred = QJsonArray { starredItem(planId, "d-me", "Plan de charge.xlsx", "FILE", 48'000),
            starredItem(folderId, "d-me", "Projets clients", "FOLDER", 0),
            starredItem("s-3", "d-team", "Compte rendu <réunion> 12 mars.docx", "FILE", 184'320),
            starredItem("s-4", "d-team", "Photos du séminaire", "FOLDER", 0),
            starredItem("s-5", "d-me", "Devis 2026.pdf", "FILE", 2'457'600) };
    }
    fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(starred));
    fixture.service.on("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred",
        scene == QLatin1String("favorites-busy") ? FakeResponse::data(QJsonObject {}).holdAfter(0)
                                                 : FakeResponse::noContent());

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    korvane::KorvaneApp root(dependencies);
    root.resize(1280, 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(previewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    korvane::ServiceLocator* services = fixture.locator.get();
    const bool desktop = parser.isSet(desktopOption);
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, &dependencies, scene, services, planId, desktop, &inbox](const QString& location) {
            if (location != QLatin1String("/"))
                return;
            QTimer::singleShot(600, &root, [&root, &dependencies, scene, services, planId, desktop, &inbox] {
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                if (scene == QLatin1String("notifications") || scene == QLatin1String("unread-empty"))
                    frame->showPage(QStringLiteral("notifications"), false);
                if (scene == QLatin1String("activity"))
                    frame->showKey(QStringLiteral("activity"));
                if (scene.startsWith(QLatin1String("favorites")))
                    frame->showKey(QStringLiteral("favorites"));
                if (scene == QLatin1String("favorites-busy")) {
                    QTimer::singleShot(500, &root, [&root] {
                        const auto stars = root.findChildren<QAbstractButton*>(QStringLiteral("favoriteUnstar"));
                        if (!stars.isEmpty())
                            stars.first()->click();
                    });
                }
                if (scene == QLatin1String("unread-empty")) {
                    QTimer::singleShot(400, &root, [&root] {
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
                        inbox.addNotification(QStringLiteral("n6"), QStringLiteral("SHARE_RECEIVED"),
                            QStringLiteral("Léa <Martin> a partagé « R&D <2026> » avec vous."),
                            QDateTime::currentDateTimeUtc());
                        services->get<korvane::NotificationsBadgeCubit>().refreshNow();
                    });
                }
            });
        });
    return app.exec();
}

// Runs the root view, signed in as "u-1", over the loopback fake service with a file that
// has comments, tags, a lock and stored versions, and opens its details:
// `--tab info|versions|comments|tags` (default comments), `--lock none|mine|other`,
// `--fail` (every call of those tabs answers 500), `--drawer` (the version history
// drawer instead of the details), `--theme dark`.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/locator/service_locator.h"
#include "design_system/theme/theme_cubit.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/presentation/item_collaboration_views.h"
#include "features/files/presentation/details_dialog.h"
#include "features/shell/presentation/root_scaffold.h"
#include "platform_adapter/platform_paths.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_item_collaboration.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

// Runs as a coroutine because the login waits for the service's answer. It takes a plain pointer,
// so the caller must keep the session alive until the task ends; here the fixture's locator holds
// it for the whole run.
QCoro::Task<> itemPreviewSignIn(korvane::AuthCubit* session)
{
    // Named locals rather than temporaries in the call: they live in the coroutine's frame, so
    // they stay valid while the login is suspended, even if it only keeps references to them.
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// The stored versions, newest first, with ages of 10 minutes, 2, 9 and 30 days. The entries differ
// on purpose in shape: version 3 is pinned, and version 2 gives its size under "sizeBytes" where
// the others use "size". Version 4 has the 51,200 bytes that the file itself is given in main, so
// the newest version and the file agree.
QJsonArray previewVersions()
{
    // Read once, so that the four ages are measured from the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QJsonArray {
        QJsonObject { { "versionNumber", 4 }, { "size", 51'200 }, { "createdAt", now.addSecs(-600).toString(Qt::ISODate) } },
        QJsonObject { { "versionNumber", 3 }, { "size", 48'000 }, { "pinned", true },
            { "createdAt", now.addDays(-2).toString(Qt::ISODate) } },
        QJsonObject { { "versionNumber", 2 }, { "sizeBytes", 47'100 }, { "createdAt", now.addDays(-9).toString(Qt::ISODate) } },
        QJsonObject { { "versionNumber", 1 }, { "size", 12'000 }, { "createdAt", now.addDays(-30).toString(Qt::ISODate) } },
    };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-item-collaboration-preview"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tabOption(
        QStringLiteral("tab"), QStringLiteral("info, versions, comments or tags"), QStringLiteral("tab"), QStringLiteral("comments"));
    const QCommandLineOption lockOption(
        QStringLiteral("lock"), QStringLiteral("none, mine or other"), QStringLiteral("lock"), QStringLiteral("mine"));
    // No value name, so this is a bare flag, tested with isSet() like `--drawer`; the other
    // options carry a value and a default.
    const QCommandLineOption failOption(QStringLiteral("fail"), QStringLiteral("the tabs' calls answer 500"));
    const QCommandLineOption drawerOption(QStringLiteral("drawer"), QStringLiteral("opens the version history drawer"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    parser.addOptions({ tabOption, lockOption, failOption, drawerOption, themeOption });
    // Ends the program by itself on `--help` or an unknown option, before the service or a window
    // exists. The values given to the options are not checked here.
    parser.process(app);

    korvane::test::RootFixture fixture;
    // Stored before the fixture starts and the root view is built, so that the mode is already
    // there when they read the preferences.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    // The id handed out by the tree ties the scene together: the comments, the tags, the lock, the
    // drawer and the details below all refer to the file through it.
    const QString planId = mine.addFile(mine.rootId(), QStringLiteral("Plan de charge.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 51'200);
    mine.serve(fixture.service);

    korvane::test::FakeItemCollaboration items(QStringLiteral("d-me"), QStringLiteral("u-1"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    items.addComment(planId, QStringLiteral("u-2"), QStringLiteral("Les totaux du T3 sont-ils à jour ?"), now.addDays(-1));
    items.addComment(planId, QStringLiteral("u-1"), QStringLiteral("Oui, vérifiés ce matin."), now.addSecs(-3600));
    // Added like the others, then marked deleted, so that the list also holds a deleted comment
    // beside the two live ones.
    const QString gone = items.addComment(planId, QStringLiteral("u-2"), QStringLiteral("x"), now.addSecs(-600));
    items.markCommentDeleted(gone);
    items.addTag(planId, QStringLiteral("budget"));
    items.addTag(planId, QStringLiteral("T3 2026"));
    items.addTag(planId, QStringLiteral("à relire"));
    const QString lock = parser.value(lockOption);
    // "none" sets no lock and "mine" gives it to "u-1", the signed-in user; whatever else is
    // passed counts as "other" and gives it to "u-2". The expiry agrees with the timeout: a run
    // started at 10:00 has a lock ending at 10:30.
    if (lock != QLatin1String("none")) {
        items.setLock(planId, QJsonObject { { "ownerUserId", lock == QLatin1String("mine") ? "u-1" : "u-2" },
            { "token", "t1" }, { "timeoutSeconds", 1800 }, { "expiresAt", now.addSecs(1800).toString(Qt::ISODate) } });
    }
    items.serve(fixture.service);
    // The signed-in user owns the drive: every entry of the item menu is offered.
    fixture.service.on("GET", "/api/v1/drives/d-me/items/:itemId/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "OWNER" } }));
    fixture.service.on("GET", "/api/v1/drives/d-me/items/:itemId/versions", FakeResponse::data(previewVersions()));
    // Whatever the version number, the same bytes are served.
    fixture.service.on("GET", "/api/v1/drives/d-me/items/:itemId/versions/:n/content",
        FakeResponse::raw(200, QByteArray("contenu de la version"), "application/octet-stream"));
    // Registered after the normal answers to the same paths, which these are meant to replace, so
    // keep this block last. Only the GET requests are concerned: "tags" gives
    // "/api/v1/drives/d-me/items/:itemId/tags", while the content of a version keeps its normal
    // answer.
    if (parser.isSet(failOption)) {
        for (const QString& tail : { QStringLiteral("comments"), QStringLiteral("tags"), QStringLiteral("lock"),
                 QStringLiteral("versions") }) {
            fixture.service.on(
                "GET", "/api/v1/drives/d-me/items/:itemId/" + tail, FakeResponse::error(500, QStringLiteral("panne")));
        }
    }

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // Declared after the fixture and the dependencies, hence destroyed before them when main
    // returns.
    korvane::KorvaneApp root(dependencies);
    root.resize(1280, 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(itemPreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    const QString tab = parser.value(tabOption);
    // Positions of the tabs in the details dialog, to be kept in step with its order. An unknown
    // name falls through to 5, the comments, as the default does.
    const int tabIndex = tab == QLatin1String("info") ? 0
        : tab == QLatin1String("versions")            ? 2
        : tab == QLatin1String("tags")                ? 6
                                                      : 5;
    const bool drawer = parser.isSet(drawerOption);
    korvane::ServiceLocator* services = fixture.locator.get();
    // Waits for the router to reach "/" before opening anything. The references captured here stay
    // valid because main's locals outlive the event loop.
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, &dependencies, services, planId, tabIndex, drawer](const QString& location) {
            if (location != QLatin1String("/"))
                return;
            // Leaves the page 600 ms to build its scaffold; if there is none by then, nothing
            // opens. With the root view as context, the timer is dropped should the view go first.
            QTimer::singleShot(600, &root, [&root, &dependencies, services, planId, tabIndex, drawer] {
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                // The drawer replaces the details, so `--tab` has no effect with it.
                if (drawer) {
                    korvane::VersionHistoryDrawer::open(frame, services->get<korvane::VersionRemoteDatasource>(),
                        services->get<korvane::PlatformPaths>(), QStringLiteral("d-me"), planId,
                        QStringLiteral("Plan de charge.xlsx"));
                    return;
                }
                const korvane::FilesBrowserPageDependencies page = dependencies.filesBrowser();
                // Built by hand instead of being read from the listing, so its id, drive, name,
                // size and type must repeat what the fake tree was given above.
                korvane::DriveItem plan;
                plan.id = planId;
                plan.driveId = QStringLiteral("d-me");
                plan.name = QStringLiteral("Plan de charge.xlsx");
                plan.kind = korvane::ItemKind::File;
                plan.size = 51'200;
                plan.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
                korvane::openDetailsDialog(frame,
                    korvane::DetailsDialogContext { .browser = &page.browser,
                        .thumbnails = page.thumbnails,
                        .makeActivityTab = page.makeActivityTab,
                        .makeSharesTab = page.makeSharesTab,
                        .collaborationTabs = page.collaborationTabs },
                    plan, tabIndex);
            });
        });
    return app.exec();
}

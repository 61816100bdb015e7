// Runs the root view over the loopback fake service, signed in to an organization whose
// quota, breakdown and members the service serves. `--scene`:
//   storage, storage-unlimited, storage-unconfigured, storage-warning, storage-full,
//   storage-business: the storage page ("/storage") for that quota or tier;
//   rail: the files with the context rail's gauge;
//   organization (owner), organization-admin, organization-viewer, organization-menu (a
//   row's menu open), invite (the invitation dialog), invite-link (the one-time link);
//   invitation, invitation-signed-out, invitation-expired, invitation-failed,
//   invitation-welcome: the page of an invitation link.
// `--theme dark`, `--width` (the window's width).
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/theme_cubit.h"
#include "features/shell/presentation/root_scaffold.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_organizations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

// The token's active_org_id claim, the membership and the member rows all use this id; if one of
// them differed, the signed-in account and the listed members would no longer belong to the same
// organization.
const QString kPreviewOrg = QStringLiteral("org-acme");

// Signs in through the session's own login, so the canned answer main() registers for the login
// endpoint decides who is signed in. The session pointer must stay valid until the task ends; it
// comes from the fixture's locator, which outlives the event loop.
QCoro::Task<> storagePreviewSignIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    // Email and password are named locals, so they live in the coroutine frame and stay valid
    // while the login is suspended, even if it only refers to them.
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// Picks the quota answer once per run from the scene name. Scenes without a case of their own,
// such as storage-business, rail or the organization ones, get the last answer: 42 of 100 GiB, a
// share of 0.42, under the 0.8 threshold.
QJsonObject previewSummary(const QString& scene)
{
    // The 64-bit type matters for the products below: 100 * gib is 107,374,182,400, far beyond a
    // 32-bit int.
    const qint64 gib = qint64(1) << 30;
    // Unlimited is expressed by leaving quotaBytes out, not by a zero or a very large number.
    if (scene == u"storage-unlimited")
        return QJsonObject { { "usedBytes", 37 * gib } };
    // This answer has another shape: a null tenant (a default QJsonValue is null), no groups, and
    // the usage under totalUsedBytes instead of usedBytes.
    if (scene == u"storage-unconfigured")
        return QJsonObject { { "tenant", QJsonValue() }, { "groups", QJsonArray() }, { "totalUsedBytes", 12 * gib } };
    // 86 of 100 GiB is a share of 0.86, just past the 0.8 threshold.
    if (scene == u"storage-warning")
        return QJsonObject { { "usedBytes", 86 * gib }, { "quotaBytes", 100 * gib }, { "warningThreshold", 0.8 } };
    // 99 of 100 GiB is a share of 0.99: nearly full, yet still below the quota itself.
    if (scene == u"storage-full")
        return QJsonObject { { "usedBytes", 99 * gib }, { "quotaBytes", 100 * gib }, { "warningThreshold", 0.8 } };
    return QJsonObject { { "usedBytes", 42 * gib }, { "quotaBytes", 100 * gib }, { "warningThreshold", 0.8 } };
}

QJsonObject previewBreakdown()
{
    const auto entry = [](const char* category, qint64 files, qint64 bytes) {
        return QJsonObject { { "category", category }, { "fileCount", files }, { "totalSize", bytes } };
    };
    const qint64 mib = qint64(1) << 20;
    // The totals are written by hand and must follow the entries: 14 + 812 + 1,204 + 0 + 31 + 1 =
    // 2,062 files, and 21,000 + 9,400 + 6,100 + 4,800 = 41,300 MiB plus the single byte of OTHER.
    // AUDIO with nothing and OTHER with one file of one byte give the page its smallest values.
    return QJsonObject { { "categories",
                             QJsonArray { entry("VIDEOS", 14, 21'000 * mib), entry("IMAGES", 812, 9'400 * mib),
                                 entry("DOCUMENTS", 1'204, 6'100 * mib), entry("AUDIO", 0, 0),
                                 entry("COMPRESSED", 31, 4'800 * mib), entry("OTHER", 1, 1) } },
        { "totalCount", 2'062 }, { "totalSize", 41'300 * mib + 1 } };
}

// Gives the signed-in account its role twice, as the membership and as the role on its own row
// "u-1"; both come from the same argument so that they cannot disagree. The other rows are the
// same in every scene, so an owner is listed even when the account is an admin or a viewer.
void seedOrganization(korvane::test::FakeOrganizations& org, const QString& role)
{
    org.setMembership(kPreviewOrg, role);
    org.addMember(kPreviewOrg, QStringLiteral("u-owner"), QStringLiteral("OWNER"), QStringLiteral("Olivier"),
        QStringLiteral("Mensah"), QStringLiteral("olivier.mensah@acme.example"));
    org.addMember(kPreviewOrg, QStringLiteral("u-1"), role, QStringLiteral("Jeanne"), QStringLiteral("Martin"),
        QStringLiteral("jeanne.martin@exemple.fr"));
    org.addMember(kPreviewOrg, QStringLiteral("u-2"), QStringLiteral("ADMIN"), QStringLiteral("Awa"),
        QStringLiteral("Diallo"), QStringLiteral("awa.diallo@acme.example"));
    org.addMember(kPreviewOrg, QStringLiteral("u-3"), QStringLiteral("MEMBER"), QStringLiteral("Luc"),
        QStringLiteral("Bernard"), QStringLiteral("luc.bernard@acme.example"));
    // A member with empty names, for whom the email is the only readable label.
    org.addMember(kPreviewOrg, QStringLiteral("u-4"), QStringLiteral("VIEWER"), QString(), QString(),
        QStringLiteral("stagiaire@acme.example"));
    // Neither names nor email are passed here, which leaves the long id as the only thing given to
    // tell this member by.
    org.addMember(kPreviewOrg, QStringLiteral("7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11"), QStringLiteral("MEMBER"));
    org.addMember(kPreviewOrg, QStringLiteral("u-6"), QStringLiteral("MEMBER"), QStringLiteral("Fatou"),
        QStringLiteral("Ndiaye"), QStringLiteral("fatou.ndiaye@acme.example"));
    org.addMember(kPreviewOrg, QStringLiteral("u-7"), QStringLiteral("VIEWER"), QStringLiteral("Marc"),
        QStringLiteral("Petit"), QStringLiteral("marc.petit@acme.example"));
}

// Registers the one invitation that driveScene() opens, with the preview the page reads and the
// answer to accepting it. The token "invite-demo" must match the path used there.
void seedInvitations(korvane::test::FakeOrganizations& org, korvane::test::FakeService& service, const QString& scene)
{
    // Both dates are counted from the moment of the run, so the invitation stays valid, or
    // expired, whenever the preview is started.
    const QString future = QDateTime::currentDateTimeUtc().addDays(6).toString(Qt::ISODate);
    const QString past = QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODate);
    // The angle brackets in the name would be taken for markup by a label that reads rich text, so
    // the page shows whether the name is kept literal.
    const QJsonObject preview { { "orgName", "Acme <Logistique>" }, { "role", "MEMBER" },
        { "expiresAt", scene == u"invitation-expired" ? past : future } };
    org.addInvitation(QStringLiteral("invite-demo"), preview,
        QJsonObject { { "id", "inv-9" }, { "role", "MEMBER" }, { "status", "ACCEPTED" }, { "organizationId", "org-new" } });
    // Set up before the page opens, so that the refusal is waiting when driveScene() presses the
    // accept button in this scene.
    if (scene == u"invitation-failed")
        org.refuseNextChange(FakeResponse::error(403, QStringLiteral("mismatch"), QStringLiteral("INVITATION_EMAIL_MISMATCH")));
    Q_UNUSED(service);
}

// Presses the first visible button of that name anywhere below root, and does nothing if there is
// none. Hidden buttons are passed over because several widgets may share an object name. It
// returns right after the click, which may change the widgets the list points to.
void clickNamed(QWidget* root, const QString& name)
{
    for (auto* button : root->findChildren<QAbstractButton*>(name)) {
        if (button->isVisible()) {
            button->click();
            return;
        }
    }
}

// Brings the window to the scene once the app has settled. The tests go by prefix: "invite"
// matches invite and invite-link but not the invitation scenes, whose sixth letter differs, so
// those reach the last branch. The rail scene matches nothing and leaves the files on screen.
void driveScene(korvane::KorvaneApp& root, const QString& scene)
{
    // The frame may be absent, for instance when nobody is signed in, hence the null checks below.
    auto* frame = root.findChild<korvane::RootScaffold*>();
    if (scene.startsWith(QLatin1String("storage"))) {
        if (frame)
            frame->showPage(QStringLiteral("storage"), false);
        return;
    }
    if (scene.startsWith(QLatin1String("organization")) || scene.startsWith(QLatin1String("invite"))) {
        if (frame)
            frame->showKey(QStringLiteral("organization"));
        if (scene == u"organization-menu") {
            // The delay leaves the page time to load its rows. With root as the context, the timer
            // is dropped if the window goes away first.
            QTimer::singleShot(900, &root, [&root] {
                for (QWidget* row : root.findChildren<QWidget*>(QStringLiteral("organizationRow"))) {
                    if (row->property("userId") != QStringLiteral("u-3"))
                        continue;
                    const QPoint at = row->rect().center();
                    // The event carries the same point twice, in the row's coordinates and on the
                    // screen, so that a menu can open over the row. sendEvent() delivers it at
                    // once and takes no ownership, so it can live on the stack.
                    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
                    QApplication::sendEvent(row, &event);
                }
            });
        }
        if (scene.startsWith(QLatin1String("invite"))) {
            // The scene is captured by copy, since the caller's string may be gone when the timer
            // fires. The plain invite scene stops at the dialog; invite-link waits 400 ms more for
            // it, about 1.3 s after driveScene() began, then fills in the address and submits.
            QTimer::singleShot(900, &root, [&root, scene] {
                clickNamed(&root, QStringLiteral("organizationInvite"));
                if (scene != u"invite-link")
                    return;
                QTimer::singleShot(400, &root, [&root] {
                    if (auto* field = root.findChild<korvane::AppTextField*>(QStringLiteral("inviteEmail")))
                        field->setText(QStringLiteral("nouvelle.recrue@acme.example"));
                    clickNamed(&root, QStringLiteral("inviteSubmit"));
                });
            });
        }
        return;
    }
    if (scene.startsWith(QLatin1String("invitation"))) {
        root.router().go(QStringLiteral("/invitations/invite-demo"));
        // The same press gives two outcomes: the refusal set up by seedInvitations() for
        // invitation-failed, the accepted answer for invitation-welcome.
        if (scene == u"invitation-failed" || scene == u"invitation-welcome")
            QTimer::singleShot(900, &root, [&root] { clickNamed(&root, QStringLiteral("invitationAccept")); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-storage-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("see the head of main.cpp"),
        QStringLiteral("scene"), QStringLiteral("storage"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1280"));
    parser.addOptions({ sceneOption, themeOption, widthOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    korvane::test::RootFixture fixture;
    // Stored as a preference before the fixture starts and the root view is built, so the theme is
    // in place from the beginning.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    const QString tier = scene == u"storage-business" ? QStringLiteral("BUSINESS") : QStringLiteral("PRO");
    // The subject "u-1" is also the id given to the fake organizations and to the account's own
    // member row; the three must stay equal.
    const QString token = korvane::test::tokenWithClaims(
        { { "sub", "u-1" }, { "tenant_tier", tier }, { "active_org_id", kPreviewOrg } });
    fixture.service.on("POST", "/api/v1/auth/login",
        FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-1" },
            { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", "u-1" }, { "username", "jeanne.martin" } } } }));
    fixture.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
    fixture.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    // The drive id "d-me" is the one the tree below is built with, which ties the listed files to
    // this drive.
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Projets clients"));
    mine.addFile(mine.rootId(), QStringLiteral("Plan de charge.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 48'000);
    mine.serve(fixture.service);
    fixture.service.on("GET", "/api/v1/tenant/quotas/summary", FakeResponse::data(previewSummary(scene)));
    fixture.service.on("GET", "/api/v1/tenant/quotas/breakdown", FakeResponse::data(previewBreakdown()));
    korvane::test::FakeOrganizations organizations(fixture.service, QStringLiteral("u-1"));
    const QString role = scene == u"organization-admin" ? QStringLiteral("ADMIN")
        : scene == u"organization-viewer"               ? QStringLiteral("VIEWER")
                                                        : QStringLiteral("OWNER");
    seedOrganization(organizations, role);
    seedInvitations(organizations, fixture.service, scene);

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // Declared after the fixture and the fake data, so the window is destroyed before the services
    // it depends on.
    korvane::KorvaneApp root(dependencies);
    root.resize(parser.value(widthOption).toInt(), 800);
    root.move(0, 0);
    root.show();
    // Without a sign-in there is no arrival at "/" to wait for, so this scene is driven after a
    // fixed delay.
    if (scene == u"invitation-signed-out") {
        QTimer::singleShot(800, &root, [&root, scene] { driveScene(root, scene); });
        return QApplication::exec();
    }
    korvane::fireAndForget(
        storagePreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    // Lives in main() until exec() returns, which lets the handler below hold it by reference.
    bool driven = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, scene, &driven](const QString& location) {
            // Waits for the first arrival at "/", then ignores later ones. Without the flag, a
            // return to the files would drive the scene again and pull the window away from where
            // the user went.
            if (location != QLatin1String("/") || driven)
                return;
            driven = true;
            QTimer::singleShot(600, &root, [&root, scene] { driveScene(root, scene); });
        });
    return QApplication::exec();
}

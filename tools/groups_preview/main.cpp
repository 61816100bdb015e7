// Runs the root view over the loopback fake service, signed in to an organization whose
// groups, members and user directory the service serves. `--scene`:
//   groups (owner), groups-member, groups-empty: the sidebar's "Groupes";
//   groups-form: the new group dialog; detail, detail-member: a group opened, with the
//   add-member search typed for managers;
//   console: "/admin" for a tenant administrator; refusal: "/admin" without the role;
//   drawer: the drawer of a tenant administrator (use a narrow --width);
//   sharing-policies (never saved, so the inherited note shows), watermark,
//   watermark-saving (a save whose answer is held back), group-quotas,
//   group-quotas-empty, group-quota-create, group-quota-edit, org-quota (60 + 70 Go of
//   groups against 100 Go), org-quota-warning (99 %), org-quota-unlimited,
//   org-quota-unconfigured, org-quota-failures (group quotas and breakdown refused): the
//   console's rows opened.
// `--theme dark`, `--width` (the window's width), `--locale en`; `--hostile`: the first
// group and one of its members named as a hostile service may name them (markup, a
// right-to-left override, line breaks).
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/theme_cubit.h"
#include "features/shell/presentation/root_scaffold.h"
#include "l10n/app_l10n.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"
#include "support/fake_shares.h"
#include "support/fake_tenant_admin.h"
#include "design_system/controls/app_list_tile.h"
#include "features/admin/presentation/admin_home_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

// Shared by the token's active_org_id claim and the seeded data; they must agree for the signed-in
// user to belong to the organization that holds the groups.
const QString kGroupsPreviewOrg = QStringLiteral("org-acme");

// The session is held as a plain pointer across the suspension, so it must outlive the sign-in;
// here it comes from the fixture's locator in main().
QCoro::Task<> groupsPreviewSignIn(korvane::AuthCubit* session)
{
    // Named locals live in the coroutine frame, so the arguments stay valid while login() is
    // suspended.
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// Puts people in two places, the organization's members and the directory, then adds the groups.
// The people are seeded even when withGroups is false, so the empty scene differs by its groups
// alone.
void seedGroupsPreview(korvane::test::FakeOrganizations& org, korvane::test::FakeGroups& groups,
    korvane::test::FakeShares& directory, const QString& role, bool withGroups, bool hostile)
{
    org.setMembership(kGroupsPreviewOrg, role);
    // Writes one person to both fakes under the same id, so that a directory result and a member
    // can be recognised as the same user.
    const auto person = [&](const char* id, const char* first, const char* last, const char* email) {
        org.addMember(kGroupsPreviewOrg, QString::fromUtf8(id), QStringLiteral("MEMBER"), QString::fromUtf8(first),
            QString::fromUtf8(last), QString::fromUtf8(email));
        directory.addRecipient({ { "id", id }, { "type", "USER" },
            { "displayName", QStringLiteral("%1 %2").arg(QString::fromUtf8(first), QString::fromUtf8(last)) },
            { "email", email } });
    };
    // u-1 is the signed-in user: the token's subject and the login answer in main() use the same
    // id.
    person("u-1", "Jeanne", "Martin", "jeanne.martin@exemple.fr");
    person("u-2", "Awa", "Diallo", "awa.diallo@acme.example");
    // Luc, Lucie and Lucas share the prefix "Luc" that the detail scenes type in the add-member
    // field, which gives the search several people to offer.
    person("u-3", "Luc", "Bernard", "luc.bernard@acme.example");
    person("u-4", "Lucie", "Moreau", "lucie.moreau@acme.example");
    person("u-5", "Lucas", "Fontaine", "lucas.fontaine@acme.example");
    // Also starts with "Luc" but is a group, so the search text fits a recipient that is not a
    // person.
    directory.addRecipient({ { "id", "g-ext" }, { "type", "GROUP" }, { "displayName", "Lucioles (groupe)" } });
    if (hostile) {
        org.addMember(kGroupsPreviewOrg, QStringLiteral("u-6"), QStringLiteral("MEMBER"),
            QStringLiteral("<a href=\"https://x.example\">Ana</a>\u202E"), QStringLiteral("<b>Lima</b>\n(admin)"),
            QStringLiteral("ana\u2067@evil.example"));
    }
    // Nothing after this point may be needed by the groups-empty scene.
    if (!withGroups)
        return;
    if (hostile) {
        // Whichever branch runs, it adds the first group. Order counts: driveGroupsScene() opens
        // the card "g-1", and the quotas in main() use g-1 for Finance and g-3 for the third
        // group.
        groups.addGroup(kGroupsPreviewOrg, QStringLiteral("Paie\u202Eslx.exe <img src=\"file:///etc/hostname\">"),
            QStringLiteral("<b>Salaires</b>\u2067 et primes\nDeuxième ligne &amp; fin"),
            QJsonArray { "u-1", "u-6", "u-2" });
    } else {
        // The last member id belongs to nobody seeded here, so the group has a member for whom no
        // name was supplied.
        groups.addGroup(kGroupsPreviewOrg, QStringLiteral("Finance"), QStringLiteral("Comptabilité, trésorerie et contrôle de gestion"),
            QJsonArray { "u-1", "u-2", "7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11" });
    }
    // No description, and u-1 is not among its members, unlike the groups before and after it.
    groups.addGroup(kGroupsPreviewOrg, QStringLiteral("direction"), {}, QJsonArray { "u-2" });
    // The angle brackets and ampersand are part of the name even in the ordinary scenes, so labels
    // must show them as text. The quota entries in main() repeat this spelling.
    groups.addGroup(kGroupsPreviewOrg, QStringLiteral("Équipe <Produit> & Design"),
        QStringLiteral("Conception produit, recherche utilisateur et design system"), QJsonArray { "u-3", "u-1" });
}

// The organization's quota, its groups' quotas and its files by category.
void seedOrgQuotaPreview(korvane::test::FakeService& service, korvane::test::FakeTenantAdmin& admin, const QString& scene)
{
    // 64-bit from the start, because products such as 42 * gib do not fit in a 32-bit int.
    const qint64 gib = qint64(1) << 30;
    const auto entry = [](const char* category, qint64 files, qint64 bytes) {
        return QJsonObject { { "category", category }, { "fileCount", files }, { "totalSize", bytes } };
    };
    // The totals are written by hand and must follow the entries: 1240 + 5320 + 42 + 310 = 6912
    // files, and 18 + 14 + 9 + 1 = 42 GiB, the same usage as in the default quota answer below.
    service.on("GET", "/api/v1/tenant/quotas/breakdown",
        scene == u"org-quota-failures"
            ? FakeResponse::error(500, QStringLiteral("indisponible"))
            : FakeResponse::data(QJsonObject { { "categories",
                                                     QJsonArray { entry("DOCUMENTS", 1240, 18 * gib), entry("IMAGES", 5320, 14 * gib),
                                                         entry("VIDEOS", 42, 9 * gib), entry("OTHERS", 310, gib) } },
                { "totalCount", 6912 }, { "totalSize", 42 * gib } }));
    if (scene == u"org-quota-failures")
        service.on("GET", "/api/v1/tenant/quotas/groups", FakeResponse::error(500, QStringLiteral("indisponible")));
    // QJsonValue() is a JSON null, so the quota is sent as present but without a number. The
    // warning scene sends 99 of 100 GiB. "org-quota-unconfigured" matches no branch and keeps the
    // fake's own answer; other scenes, the failures one included, get 42 of 100 GiB with a soft
    // cap of 80 %.
    if (scene == u"org-quota-unlimited")
        admin.setOrgQuotaAnswer(FakeResponse::data(QJsonObject { { "usedBytes", 42 * gib }, { "quotaBytes", QJsonValue() } }));
    else if (scene == u"org-quota-warning")
        admin.setOrgQuotaAnswer(FakeResponse::data(QJsonObject { { "usedBytes", 99 * gib }, { "quotaBytes", 100 * gib } }));
    else if (scene != u"org-quota-unconfigured")
        admin.setOrgQuotaAnswer(FakeResponse::data(
            QJsonObject { { "usedBytes", 42 * gib }, { "quotaBytes", 100 * gib }, { "softCapPercent", 80 } }));
}

// Several buttons can share an object name, for example one in each row, so the first visible one
// is taken. It returns right after the click, since the click may change the widgets still in the
// list. Without a match nothing happens.
void clickGroupsPreviewButton(QWidget* root, const QString& name)
{
    for (auto* button : root->findChildren<QAbstractButton*>(name)) {
        if (button->isVisible()) {
            button->click();
            return;
        }
    }
}

// Decides two things that must agree: main() gives these scenes the administrator role, and
// driveGroupsScene() opens a console row for them. The prefixes take in variants: "group-quota"
// covers "group-quotas-empty" and "group-quota-edit", but not "groups".
bool groupsPreviewConsoleScene(const QString& scene)
{
    return scene == u"sharing-policies" || scene.startsWith(QLatin1String("watermark"))
        || scene.startsWith(QLatin1String("group-quota")) || scene.startsWith(QLatin1String("org-quota"));
}

// Handles one family of scenes at a time and returns early. What is left at the end belongs to the
// sidebar's groups page, including a scene name that is not recognised.
void driveGroupsScene(korvane::KorvaneApp& root, const QString& scene)
{
    // Both scenes go to the same place; the difference is the role that main() put in the token.
    if (scene == u"console" || scene == u"refusal") {
        root.router().go(QStringLiteral("/admin"));
        return;
    }
    if (groupsPreviewConsoleScene(scene)) {
        root.router().go(QStringLiteral("/admin"));
        // Watermark is the fallback, so a new family added to groupsPreviewConsoleScene() needs
        // its own case here or it opens the watermark row.
        const int section = int(scene == u"sharing-policies" ? korvane::AdminSection::sharingPolicies
                : scene.startsWith(QLatin1String("group-quota")) ? korvane::AdminSection::groupQuotas
                : scene.startsWith(QLatin1String("org-quota"))   ? korvane::AdminSection::organizationQuota
                                                                 : korvane::AdminSection::watermark);
        // Gives the console time to build its rows after go(). The scene is captured by value
        // because this function has returned by the time the timer fires.
        QTimer::singleShot(700, &root, [&root, section, scene] {
            for (auto* tile : root.findChildren<korvane::AppListTile*>(QStringLiteral("adminSection"))) {
                // Rows share one object name and are told apart by their "section" property, which
                // holds the enum value as an int.
                if (tile->property("section").toInt() == section)
                    Q_EMIT tile->clicked();
            }
            // Started inside the first timer, so the 800 ms count from the opening of the row.
            // With the 600 ms in main(), the click comes about 600 + 700 + 800 = 2100 ms after the
            // router reaches "/".
            if (scene == u"group-quota-create")
                QTimer::singleShot(800, &root, [&root] { clickGroupsPreviewButton(&root, QStringLiteral("groupQuotasAdd")); });
            if (scene == u"group-quota-edit")
                QTimer::singleShot(800, &root, [&root] { clickGroupsPreviewButton(&root, QStringLiteral("groupQuotaEdit")); });
            // main() delays the answer to this save, so the page stays in its saving state.
            if (scene == u"watermark-saving")
                QTimer::singleShot(800, &root, [&root] { clickGroupsPreviewButton(&root, QStringLiteral("watermarkSave")); });
        });
        return;
    }
    // May be null if the scaffold is not there; the steps that use it are then skipped.
    auto* frame = root.findChild<korvane::RootScaffold*>();
    if (scene == u"drawer") {
        if (frame)
            frame->openDrawer();
        return;
    }
    if (frame)
        frame->showKey(QStringLiteral("groups"));
    // The wait lets the groups page appear, because the button is looked up when the timer fires.
    if (scene == u"groups-form")
        QTimer::singleShot(900, &root, [&root] { clickGroupsPreviewButton(&root, QStringLiteral("groupsAdd")); });
    // The prefix covers "detail" and "detail-member"; they differ by the role seeded in main().
    if (scene.startsWith(QLatin1String("detail"))) {
        QTimer::singleShot(900, &root, [&root, scene] {
            for (auto* card : root.findChildren<korvane::AppCard*>(QStringLiteral("groupCard"))) {
                // Emitting the signal opens the group without simulating a mouse press; the id,
                // not the position, picks the card.
                if (card->property("groupId") == QStringLiteral("g-1"))
                    Q_EMIT card->clicked();
            }
            // The field is part of the opened group, so it is searched for after another 700 ms.
            // If there is none, no text is typed.
            QTimer::singleShot(700, &root, [&root] {
                if (auto* field = root.findChild<korvane::AppTextField*>(QStringLiteral("groupAddMember")))
                    field->setText(QStringLiteral("Luc"));
            });
        });
    }
}

} // namespace

// Order matters here: routes and data are registered first, then the root view is built and shown,
// and the sign-in comes last. The scene starts when the router reports its arrival at "/".
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-groups-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("see the head of main.cpp"),
        QStringLiteral("scene"), QStringLiteral("groups"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1280"));
    const QCommandLineOption localeOption(
        QStringLiteral("locale"), QStringLiteral("fr or en"), QStringLiteral("code"), QStringLiteral("fr"));
    const QCommandLineOption hostileOption(QStringLiteral("hostile"), QStringLiteral("hostile names from the service"));
    parser.addOptions({ sceneOption, themeOption, widthOption, localeOption, hostileOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    korvane::test::RootFixture fixture;
    // Stored before start(), so the chosen theme is already in the preferences when the fixture
    // starts.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    QJsonArray roles { "USER" };
    // "refusal" is left out on purpose of this list: it opens "/admin" with the plain USER role.
    if (scene == u"console" || scene == u"drawer" || groupsPreviewConsoleScene(scene))
        roles.append(QStringLiteral("TENANT_ADMIN"));
    // The roles go into the token and into the user object of the login answer, so the two never
    // disagree. The subject "u-1" must match the id given to FakeOrganizations below.
    const QString token = korvane::test::tokenWithClaims(QJsonObject { { "sub", "u-1" }, { "tenant_tier", "PRO" },
        { "active_org_id", kGroupsPreviewOrg }, { "roles", roles } });
    fixture.service.on("POST", "/api/v1/auth/login",
        FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-1" },
            { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", "u-1" }, { "username", "jeanne.martin" }, { "roles", roles } } } }));
    fixture.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
    fixture.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    // Uses the id returned by the "/api/v1/me/drive" answer above, so the personal drive leads to
    // this tree.
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Projets clients"));
    mine.serve(fixture.service);
    korvane::test::FakeOrganizations organizations(fixture.service, QStringLiteral("u-1"));
    korvane::test::FakeGroups groups(fixture.service);
    korvane::test::FakeShares directory(fixture.service);
    // The two member scenes are the exceptions; other scenes sign in as the owner of the
    // organization.
    const QString role = scene == u"groups-member" || scene == u"detail-member" ? QStringLiteral("MEMBER")
                                                                                : QStringLiteral("OWNER");
    seedGroupsPreview(organizations, groups, directory, role, scene != u"groups-empty", parser.isSet(hostileOption));
    korvane::test::FakeTenantAdmin tenantAdmin(fixture.service);
    tenantAdmin.setPolicies(QJsonObject { { "publicLinkEnforcePassword", true }, { "publicLinkDefaultExpiryDays", 30 },
        { "tenantConfigured", false } });
    tenantAdmin.setWatermark(QJsonObject { { "enabled", true }, { "text", "Diffusion restreinte" }, { "opacity", 0.4 } });
    // 3LL << 29 is 1.5 GiB. The group limits of 60 and 70 GiB add up to 130, more than the
    // organization's 100 GiB.
    if (scene.startsWith(QLatin1String("org-quota"))) {
        tenantAdmin.addGroupQuota(QStringLiteral("g-1"), QStringLiteral("Finance"), 42LL << 30, 60LL << 30);
        tenantAdmin.addGroupQuota(QStringLiteral("g-3"), QStringLiteral("Équipe <Produit> & Design"), 3LL << 29, 70LL << 30);
    } else if (scene != u"group-quotas-empty") {
        tenantAdmin.addGroupQuota(QStringLiteral("g-1"), QStringLiteral("Finance"), 42LL << 30, 60LL << 30);
        // Usage equals the limit, 1.5 of 1.5 GiB, which shows a full group beside Finance at 42 of
        // 60 GiB.
        tenantAdmin.addGroupQuota(QStringLiteral("g-3"), QStringLiteral("Équipe <Produit> & Design"), 3LL << 29, 3LL << 29);
    }
    seedOrgQuotaPreview(fixture.service, tenantAdmin, scene);
    // The delay is 600000 ms, ten minutes, long enough to look at or capture the saving state.
    if (scene == u"watermark-saving") {
        fixture.service.on("PUT", "/api/v1/tenant/watermark-settings",
            FakeResponse::data(QJsonObject { { "enabled", true } }).withDelay(600000));
    }

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    korvane::KorvaneApp root(dependencies);
    // Provided before show(), so the first display already uses the chosen language.
    korvane::AppL10n::provide(&root, parser.value(localeOption));
    root.resize(parser.value(widthOption).toInt(), 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(groupsPreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    // Captured by reference in the slot below; it stays valid because main() does not return until
    // exec() does.
    bool driven = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, scene, &driven](const QString& location) {
            // Reaching "/" is the signal that the scene can begin. The flag makes this happen
            // once, so a later return to "/" does not start it again.
            if (location != QLatin1String("/") || driven)
                return;
            driven = true;
            // Leaves the home view time to settle before driveGroupsScene() looks for its widgets.
            QTimer::singleShot(600, &root, [&root, scene] { driveGroupsScene(root, scene); });
        });
    return QApplication::exec();
}

// Runs the root view over the loopback fake service as bob, owner of Acme and tenant
// administrator, who left the application working in Acme (the service keeps it in his
// token); `--user carol` signs in a viewer of Acme without administration rights.
// Acme's drive holds Archives/facture-suspecte.txt, which the service reports infected
// (the mirror must not write it), and Finance/rib.pdf, named by a DLP finding. Releasing
// the file makes the service report it clean. A webhook to an "http://" address is
// refused with the service's reason; a test event is sent 1.5 s after it is asked; a
// person outside the organization cannot join a group. `--scene`:
//   login: the sign-in screen, nothing typed (for a walk through the window);
//   home: signed in, the file browser; antivirus: the console's antivirus page with the
//   scan counts; inspect: the infected file's details, its id typed in the field; findings: the DLP findings;
//   quota-edit: the 500 Mo group quota's dialog; webhook-refused: a refused webhook,
//   its reason under the error snackbar's title; groups: the groups page; console: "/admin"; organization: the members of Acme;
//   invite-link: the one-time link of an invitation just sent (the code alone in a build
//   without the public pages' address); webhook-form: the new subscription dialog.
// `--theme dark`, `--width`, `--height` (the window's size). `--map <file>`: the centres of
// the named widgets and of the buttons by their text, twice a second, as "name x y" lines
// in screen coordinates (the first line names the widget holding the focus), for walks
// with xdotool. The data folder (with the sync folder) is printed on the standard error.
#include "preview_support/walk_map.h"
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/theme_cubit.h"
#include "features/admin/presentation/admin_home_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "l10n/app_l10n.h"
#include "router/router.h"
#include "support/fake_admin_scans.h"
#include "support/fake_content.h"
#include "support/fake_drive_tree.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"
#include "support/fake_shares.h"
#include "support/fake_tenant_admin.h"
#include "support/fake_webhooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

using korvane::test::FakeResponse;

// The same id ties together the token's claims, the shared drive, the membership and the group.
// Using another value in one of them would detach it from the rest.
const QString kAcme = QStringLiteral("org-acme");

// `email` is taken by value because the coroutine outlives the caller's temporary string: its
// frame needs its own copy across the co_await. `session` is a bare pointer and must stay alive
// until the login ends.
QCoro::Task<> consolePreviewSignIn(korvane::AuthCubit* session, QString email)
{
    const QString password = QStringLiteral("motdepasse");
    co_await session->login(email, password);
}

// Malformed text raises no error: fromJson gives a null document and object() an empty object, so
// a typing mistake in a literal shows up as missing fields on the page.
QJsonObject consoleJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds a drive as the service describes it. An empty `organization` marks a personal drive,
// whose "organizationId" key is then left out, not sent empty.
QJsonObject driveOf(const QString& id, const QString& name, const QString& type, const QString& organization)
{
    // The cast to qint64 comes before the shift because 100 << 30 does not fit in a 32-bit int.
    // The drive shows 42 GiB used out of 100.
    QJsonObject drive { { "id", id }, { "name", name }, { "type", type }, { "ownerUserId", "u-bob" },
        { "quotaBytes", qint64(100) << 30 }, { "usedBytes", qint64(42) << 30 }, { "rootItemId", "root-" + id } };
    if (!organization.isEmpty())
        drive.insert("organizationId", organization);
    return drive;
}

// Enters each member twice, in the organization and in the directory that the sharing search
// reads, so that the same id is known on both sides. `role` is the signed-in user's own role; the
// roles given to person() are those of the member list, and the two must agree for that user.
void seedPeople(korvane::test::FakeOrganizations& org, korvane::test::FakeShares& directory, const QString& role)
{
    org.setMembership(kAcme, role);
    const auto person = [&](const char* id, const char* first, const char* last, const char* email, const char* memberRole) {
        org.addMember(kAcme, QString::fromUtf8(id), QString::fromUtf8(memberRole), QString::fromUtf8(first),
            QString::fromUtf8(last), QString::fromUtf8(email));
        directory.addRecipient({ { "id", id }, { "type", "USER" },
            { "displayName", QStringLiteral("%1 %2").arg(QString::fromUtf8(first), QString::fromUtf8(last)) },
            { "email", email } });
    };
    person("u-bob", "Bob", "Durand", "bob@acme.example", "OWNER");
    person("u-carol", "Carol", "Petit", "carol@acme.example", "VIEWER");
    person("u-alice", "Alice", "Martin", "alice@acme.example", "MEMBER");
    person("u-luc", "Luc", "Bernard", "luc@acme.example", "ADMIN");
    // Found by the sharing search, but not a member of Acme.
    directory.addRecipient({ { "id", "u-zoe" }, { "type", "USER" }, { "displayName", "Zoé Externe" },
        { "email", "zoe@ailleurs.example" } });
}

// Several buttons can bear the same name, one per row for instance, and hidden pages can keep
// theirs, so the first visible one is taken. Nothing happens when there is none. The return right
// after click() matters: the click may destroy widgets still in the list.
void clickVisible(QWidget* root, const QString& name)
{
    for (auto* button : root->findChildren<QAbstractButton*>(name)) {
        if (button->isVisible()) {
            button->click();
            return;
        }
    }
}

// Goes to the console, gives it 700 ms to be built, opens the section, then leaves it 900 ms to
// load before running `then`: 1.6 s in all. These are fixed delays, not signals, so a slower page
// is missed. `then` runs even if the console was not found.
void openSection(korvane::KorvaneApp& root, korvane::AdminSection section, std::function<void()> then = {})
{
    root.router().go(QStringLiteral("/admin"));
    // `root` is the context of both timers, which cancels a pending step if the view is destroyed,
    // and makes it sound for the lambdas to hold it by reference.
    QTimer::singleShot(700, &root, [&root, section, then] {
        if (auto* console = root.findChild<korvane::AdminHomePage*>())
            console->open(section);
        if (then)
            QTimer::singleShot(900, &root, then);
    });
}

// Plays the steps of one scene once the user is signed in. "home", "login" and an unknown name
// match no branch and leave the view where it is. Only "inspect" needs `infectedId`, which the
// fake drive tree gives at run time and so cannot be written here.
void driveScene(korvane::KorvaneApp& root, const QString& scene, const QString& infectedId)
{
    if (scene == u"console") {
        root.router().go(QStringLiteral("/admin"));
    } else if (scene == u"antivirus") {
        openSection(root, korvane::AdminSection::antivirus);
    } else if (scene == u"inspect") {
        openSection(root, korvane::AdminSection::antivirus, [&root, infectedId] {
            if (auto* field = root.findChild<korvane::AppTextField*>(QStringLiteral("antivirusItemField")))
                field->setText(infectedId);
            clickVisible(&root, QStringLiteral("antivirusInspect"));
        });
    } else if (scene == u"findings") {
        openSection(root, korvane::AdminSection::dlpFindings);
    } else if (scene == u"quota-edit") {
        // The seeding in main adds a single group quota, Finance's, so the first visible edit
        // button is the right one.
        openSection(root, korvane::AdminSection::groupQuotas,
            [&root] { clickVisible(&root, QStringLiteral("groupQuotaEdit")); });
    } else if (scene == u"webhook-refused") {
        openSection(root, korvane::AdminSection::webhooks, [&root] {
            clickVisible(&root, QStringLiteral("webhooksAdd"));
            // The form needs time to open after the click on the add button; its fields are looked
            // up only then.
            QTimer::singleShot(900, &root, [&root] {
                if (auto* name = root.findChild<korvane::AppTextField*>(QStringLiteral("webhookFormName")))
                    name->setText(QStringLiteral("CRM interne"));
                // The scheme is what triggers the refusal: the webhook route set in main answers
                // 400 to whatever is not https. The name and the event are filled in so that the
                // address is the only thing wrong.
                if (auto* url = root.findChild<korvane::AppTextField*>(QStringLiteral("webhookFormUrl")))
                    url->setText(QStringLiteral("http://crm.acme.example/hook"));
                // The event boxes share one name; the break keeps the first and leaves the others
                // as they are. setChecked emits toggled but not clicked, so a form listening to
                // clicked alone would not see the choice.
                for (auto* box : root.findChildren<QAbstractButton*>(QStringLiteral("webhookFormEvent"))) {
                    box->setChecked(true);
                    break;
                }
                clickVisible(&root, QStringLiteral("webhookFormSubmit"));
            });
        });
    } else if (scene == u"organization") {
        openSection(root, korvane::AdminSection::organization);
    } else if (scene == u"invite-link") {
        openSection(root, korvane::AdminSection::organization, [&root] {
            clickVisible(&root, QStringLiteral("organizationInvite"));
            // The same pattern as the webhook form: wait for the dialog, fill the field, then
            // submit. The order counts, since the submit reads what the field holds at that
            // moment.
            QTimer::singleShot(700, &root, [&root] {
                if (auto* email = root.findChild<korvane::AppTextField*>(QStringLiteral("inviteEmail")))
                    email->setText(QStringLiteral("dan@acme.example"));
                clickVisible(&root, QStringLiteral("inviteSubmit"));
            });
        });
    } else if (scene == u"webhook-form") {
        openSection(root, korvane::AdminSection::webhooks, [&root] { clickVisible(&root, QStringLiteral("webhooksAdd")); });
    } else if (scene == u"groups") {
        // The groups page is a destination of the root frame, not a console section, so it is
        // shown directly, without the delays of openSection.
        if (auto* frame = root.findChild<korvane::RootScaffold*>())
            frame->showKey(QStringLiteral("groups"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-admin-console-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("see the head of main.cpp"),
        QStringLiteral("scene"), QStringLiteral("home"));
    const QCommandLineOption userOption(
        QStringLiteral("user"), QStringLiteral("bob or carol"), QStringLiteral("name"), QStringLiteral("bob"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1440"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("900"));
    // No default value, unlike the other options: isSet() decides below whether a map is written.
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    parser.addOptions({ sceneOption, userOption, themeOption, widthOption, heightOption, mapOption });
    // Ends the process itself on `--help` or an unknown option, before a service or a folder is
    // created.
    parser.process(app);
    const QString scene = parser.value(sceneOption);
    // Whatever is not exactly "carol" means bob, a misspelt name included.
    const bool bob = parser.value(userOption) != u"carol";
    const QString userId = bob ? QStringLiteral("u-bob") : QStringLiteral("u-carol");

    korvane::test::RootFixture fixture;
    // Stored before the service starts and the view is built, so the chosen theme is already there
    // when the preferences are first read.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    std::fprintf(stderr, "data folder: %s\n", qPrintable(fixture.folder.path()));

    // The same array goes into the token's claims and into the "user" object of the login answer,
    // so the two cannot disagree on the administrator role.
    QJsonArray roles { "USER" };
    if (bob)
        roles.append(QStringLiteral("TENANT_ADMIN"));
    // The service kept Acme as the account's working context.
    const QString token = korvane::test::tokenWithClaims(QJsonObject { { "sub", userId }, { "tenant_tier", "BUSINESS" },
        { "active_org_id", kAcme }, { "workspace_type", "ORGANIZATION" }, { "workspace_id", kAcme }, { "roles", roles } });
    // The answer does not depend on what is sent: in the "login" scene, whichever address is typed
    // signs in the user chosen by `--user`.
    fixture.service.on("POST", "/api/v1/auth/login",
        FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-" + userId },
            { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", userId }, { "username", bob ? "bob" : "carol" }, { "roles", roles } } } }));
    fixture.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
    fixture.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    // The drive ids given here, "d-u-bob" or "d-u-carol" and "d-acme", are repeated by the two
    // trees below. They must stay equal, or a listed drive would have no content.
    const QJsonObject personal = driveOf("d-" + userId, QStringLiteral("Mon drive"), "PERSONAL", {});
    const QJsonObject acmeDrive = driveOf("d-acme", QStringLiteral("Acme"), "ORGANIZATION", kAcme);
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(personal));
    fixture.service.on("GET", "/api/v1/drives", FakeResponse::json(200, QJsonObject { { "data", QJsonArray { personal, acmeDrive } } }));
    fixture.service.on("GET", "/api/v1/drives/d-acme", FakeResponse::data(acmeDrive));
    fixture.service.on("GET", "/api/v1/drives/d-" + userId, FakeResponse::data(personal));
    // Gives the login token back whichever workspace is asked for, so the claims still name Acme
    // after a switch.
    fixture.service.on("*", "/api/v1/me/active-workspace",
        FakeResponse::json(200, QJsonObject { { "access_token", token }, { "expires_in", 900 } }));

    korvane::test::FakeDriveTree mine("d-" + userId);
    mine.addFolder(mine.rootId(), QStringLiteral("Projets"));
    mine.serve(fixture.service);
    korvane::test::FakeDriveTree acme(QStringLiteral("d-acme"), QStringLiteral("Acme"));
    const QString archives = acme.addFolder(acme.rootId(), QStringLiteral("Archives"));
    const QString finance = acme.addFolder(acme.rootId(), QStringLiteral("Finance"));
    // The tree makes the id; it is kept because the scan record, the release route and the
    // "inspect" scene must all name this same file.
    const QString infected = acme.addFile(archives, QStringLiteral("facture-suspecte.txt"), QStringLiteral("text/plain"), 68);
    acme.patch(infected, { { "scanStatus", "INFECTED" } });
    acme.addFile(archives, QStringLiteral("facture-2025-11.pdf"), QStringLiteral("application/pdf"), 4'096);
    const QString rib = acme.addFile(finance, QStringLiteral("rib.pdf"), QStringLiteral("application/pdf"), 2'048);
    acme.patch(rib, { { "dlpStatus", "FLAGGED" } });
    acme.serve(fixture.service);
    // One answer for every item of every drive: 68 bytes of "x" under a constant version tag. The
    // length matches the size declared for facture-suspecte.txt, not those of the PDF files.
    fixture.service.on("GET", "/api/v1/drives/:driveId/items/:itemId/content",
        [](const korvane::test::RecordedRequest& r) { return korvane::test::contentAnswer(r, QByteArray(68, 'x'), "\"v1\""); });

    korvane::test::FakeAdminScans scans(fixture.service);
    // The counts are written by hand, not derived from the scans added below. Adding or removing a
    // scan means correcting them here and in the release route.
    scans.setMetricsBody(consoleJson(R"({"scanByStatus":{"PENDING":2,"SCANNING":1,"CLEAN":1842,"INFECTED":1,"FAILED":0}})"));
    QJsonObject scan = consoleJson(R"({"status":"INFECTED","dlpStatus":"CLEAN","threatName":"Eicar-Test-Signature",
        "scannerName":"scand","scannerVersion":"1.4.2","signatureDatabaseVersion":"27541","attemptCount":1,
        "completedAt":"2026-12-15T09:41:07Z","quarantinedAt":"2026-12-15T09:41:08Z"})");
    scan.insert("itemId", infected);
    scans.addScan(infected, scan);
    // Released, the service reports the file clean again.
    fixture.service.on("POST", "/api/v1/admin/antivirus/release/:item",
        [&scans, &acme, infected](const korvane::test::RecordedRequest& r) {
            const QString item = r.params.value(QStringLiteral("item"));
            // The id of another item gets the same 200, but changes nothing.
            if (item == infected) {
                // The file's state is held in three places, the drive tree, the scan record and
                // the counts, and the three move together: 1842 clean files become 1843 and the
                // infected one goes from 1 to 0. Changing only one would make the pages contradict
                // each other.
                acme.patch(infected, { { "scanStatus", "CLEAN" } });
                scans.addScan(infected, QJsonObject { { "itemId", infected }, { "status", "CLEAN" }, { "attemptCount", 2 } });
                scans.setMetricsBody(consoleJson(R"({"scanByStatus":{"PENDING":2,"SCANNING":1,"CLEAN":1843,"INFECTED":0}})"));
            }
            return FakeResponse::json(200, QJsonObject {});
        });
    QJsonObject finding = consoleJson(R"({"id":"f-1","ruleCode":"FR_IBAN","severity":"HIGH","action":"FLAG",
        "matchCount":2,"detectedAt":"2026-12-15T08:12:44Z"})");
    finding.insert("itemId", rib);
    scans.addFinding(finding);
    // This finding names an item that is not taken from either tree, and its CREDIT_CARD code has
    // no rule registered below, unlike FR_IBAN. The page thus has one finding with a known file
    // and rule and one with neither.
    scans.addFinding(consoleJson(R"({"id":"f-2","itemId":"d-alice-5be1c0de-77aa","ruleCode":"CREDIT_CARD",
        "severity":"CRITICAL","action":"BLOCK","matchCount":12,"detectedAt":"2026-12-14T16:30:00Z"})"));
    scans.addRule(consoleJson(R"({"code":"FR_IBAN","label":"IBAN français","severity":"HIGH","action":"FLAG"})"));

    korvane::test::FakeOrganizations organizations(fixture.service, userId);
    korvane::test::FakeGroups groups(fixture.service);
    korvane::test::FakeShares directory(fixture.service);
    // Must match the roles seedPeople gives u-bob and u-carol in the member list.
    seedPeople(organizations, directory, bob ? QStringLiteral("OWNER") : QStringLiteral("VIEWER"));
    const QString financeGroup = groups.addGroup(kAcme, QStringLiteral("Finance"), QStringLiteral("Comptabilité"),
        QJsonArray { "u-bob", "u-alice" });
    // The service refuses a person outside the organization, and says why.
    fixture.service.on("POST", "/api/v1/organizations/:org/groups/:group/members",
        [&groups](const korvane::test::RecordedRequest& r) {
            // u-zoe is the one person seedPeople puts in the directory without making her a
            // member, so the search can offer her and this route then refuses her. Anyone else
            // gets a success naming the group from the address.
            if (r.jsonObject().value("userId").toString() == u"u-zoe")
                return FakeResponse::error(422, QStringLiteral("Cette personne n'est pas membre de l'organisation."),
                    QStringLiteral("NOT_A_MEMBER"));
            return FakeResponse::data(QJsonObject { { "id", r.params.value("group") }, { "name", "Finance" } });
        });
    Q_UNUSED(financeGroup);

    korvane::test::FakeTenantAdmin tenantAdmin(fixture.service);
    tenantAdmin.setPolicies(QJsonObject { { "publicLinkDefaultExpiryDays", 30 } });
    tenantAdmin.setWatermark(QJsonObject { { "enabled", true }, { "text", "Diffusion restreinte" } });
    // 120 MiB used out of 500 MiB, a quota filled to 24%. The id must be the one returned by
    // addGroup, so the groups are seeded before the quotas.
    tenantAdmin.addGroupQuota(financeGroup, QStringLiteral("Finance"), qint64(120) << 20, qint64(500) << 20);
    // 42 GiB of 100 is 42%, under the cap of 80. The figures repeat those of driveOf so that the
    // quota page and the drive agree.
    tenantAdmin.setOrgQuotaAnswer(FakeResponse::data(
        QJsonObject { { "usedBytes", qint64(42) << 30 }, { "quotaBytes", qint64(100) << 30 }, { "softCapPercent", 80 } }));

    korvane::test::FakeWebhooks webhooks(fixture.service);
    webhooks.addHook(QStringLiteral("Archivage"), QStringLiteral("https://archives.acme.example/hook"),
        { QStringLiteral("v1.file.uploaded") });
    webhooks.setCatalog(QJsonArray { "v1.file.uploaded", "v1.share.granted", "v1.file.deleted" });
    fixture.service.on("POST", "/api/v1/tenant/webhooks", [&webhooks](const korvane::test::RecordedRequest& r) {
        const QJsonObject body = r.jsonObject();
        if (QUrl(body.value("url").toString()).scheme() != u"https")
            return FakeResponse::error(400, QStringLiteral("L'URL de destination doit utiliser HTTPS."),
                QStringLiteral("VALIDATION_ERROR"));
        QStringList events;
        for (const QJsonValue& event : body.value("subscribedEvents").toArray())
            events.append(event.toString());
        // The accepted hook is kept by the fake before it is sent back, so the answer carries the
        // id under which it was stored.
        const QString id = webhooks.addHook(body.value("name").toString(), body.value("url").toString(), events);
        return FakeResponse::data(webhooks.hook(id), 201);
    });
    // A test event takes a moment to be sent, long enough to leave the page meanwhile.
    fixture.service.on("POST", "/api/v1/tenant/webhooks/:id/test", FakeResponse::withStatus(202).withDelay(1500));

    // Comes after the routes and the seeding, so the first request of the view already finds its
    // answer.
    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // Declared after the fixture and the fakes, hence destroyed before them: the view never
    // outlives the services it was given.
    korvane::KorvaneApp root(dependencies);
    korvane::AppL10n::provide(&root, QStringLiteral("fr"));
    root.resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    root.move(0, 0);
    root.show();
    // Declared outside the `if` because a timer local to that block would be destroyed, and
    // stopped, at its closing brace.
    QTimer map;
    if (parser.isSet(mapOption)) {
        const QString path = parser.value(mapOption);
        QObject::connect(&map, &QTimer::timeout, &root, [path] { korvane::preview::writeWalkMap(path, korvane::preview::writeReachableWidgets); });
        map.start(500);
    }
    if (scene != u"login") {
        // Only starts the sign-in: the exchange with the loopback service goes on once exec() runs
        // the event loop, which leaves time to connect the handler below. In the "login" scene
        // nothing is sent, and signing in by hand then leads to the same handler.
        korvane::fireAndForget(consolePreviewSignIn(&fixture.locator->get<korvane::AuthCubit>(),
                                   bob ? QStringLiteral("bob@acme.example") : QStringLiteral("carol@acme.example")),
            QStringLiteral("preview"));
    }
    // Lets the scene be played once. Without it, coming back to "/" from the console would start
    // the clicks again. It is captured by reference, which holds because main's frame stays alive
    // throughout exec().
    bool driven = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, scene, &driven, infected](const QString& location) {
            if (location != QLatin1String("/") || driven)
                return;
            driven = true;
            // Leaves the home page 1.5 s to settle before the first step. The delays add up:
            // "webhook-refused" submits its form about 4 s after the arrival on "/" (1500 + 700 +
            // 900 + 900 ms), so a screenshot has to be taken later than that.
            QTimer::singleShot(1500, &root, [&root, scene, infected] { driveScene(root, scene, infected); });
        });
    return QApplication::exec();
}

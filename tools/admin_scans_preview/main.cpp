// Runs the root view over the loopback fake service, signed in as a tenant administrator
// whose tenant has scan counts, scanned items, DLP rules and open findings. `--scene`:
//   console: "/admin"; antivirus: the antivirus page (try --width 700 and 1280);
//   infected, clean: the scan details of an item in quarantine or a clean one;
//   rules: the DLP rules; findings: the findings filtered on "Haute".
// `--theme dark`, `--width` (the window's width).
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/theme_cubit.h"
#include "features/admin/presentation/admin_dlp_pages.h"
#include "features/admin/presentation/admin_home_page.h"
#include "l10n/app_l10n.h"
#include "router/router.h"
#include "support/fake_admin_scans.h"
#include "support/fake_drive_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

using korvane::test::FakeResponse;

// The two strings and the task are named locals, so they live in this coroutine's frame until the
// awaited login ends. The fake service accepts the sign-in whatever the password is, because main
// scripts the answer to the login route itself.
QCoro::Task<> adminScansPreviewSignIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// Text that does not parse gives a null document, and so an empty object with no error shown. A
// typo in one of the seeds below therefore turns up as an entry with its fields missing.
QJsonObject adminScansJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Fills the fake with entries that are uneven on purpose: some carry every field, others drop
// optional ones or change the case of a value, so the pages are seen with both full and sparse
// data.
void seedAdminScans(korvane::test::FakeAdminScans& scans)
{
    scans.setMetricsBody(adminScansJson(R"({"scanByStatus":{"PENDING":12,"SCANNING":3,"CLEAN":18452,"INFECTED":7,"FAILED":2}})"));
    // The "infected" scene looks this id up. The threat name contains a markup tag, which makes it
    // visible whether the page shows such text literally.
    scans.addScan(QStringLiteral("7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11"),
        adminScansJson(R"({"itemId":"7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11","status":"INFECTED","dlpStatus":"CLEAN",
            "threatName":"Win.Trojan.Agent-<script>","scannerName":"scand","scannerVersion":"1.4.2",
            "signatureDatabaseVersion":"27541","attemptCount":2,"completedAt":"2026-12-15T09:41:07.532Z",
            "quarantinedAt":"2026-12-15T09:41:08Z"})"));
    // The counterpart for the "clean" scene: its status is in lower case, and it has no threat
    // name, no scanner version and no quarantine time.
    scans.addScan(QStringLiteral("c1e0d2b4-0000-4f00-8000-00000000c1ea"),
        adminScansJson(R"({"itemId":"c1e0d2b4-0000-4f00-8000-00000000c1ea","status":"clean","scannerName":"scand",
            "attemptCount":1,"completedAt":"2026-12-14T17:02:55Z"})"));
    // The rules get sparser down the list. The third is the only one to send "enabled", as false,
    // and has no action; the last has nothing but its code, so the list has to cope with a rule
    // without label or severity.
    scans.addRule(adminScansJson(R"({"code":"FR_IBAN","label":"IBAN français","severity":"HIGH","action":"BLOCK"})"));
    scans.addRule(adminScansJson(R"({"code":"CREDIT_CARD","label":"Numéros de carte <b>bancaire</b>","severity":"CRITICAL","action":"QUARANTINE"})"));
    scans.addRule(adminScansJson(R"({"code":"NIR","label":"Numéro de sécurité sociale","enabled":false,"severity":"MEDIUM"})"));
    scans.addRule(adminScansJson(R"({"code":"EMAIL_BULK"})"));
    // Two of the four findings, f-1 and f-3, have severity HIGH, so a filter on that level has
    // something to keep and something to drop. f-2 writes its severity in lower case, f-3 has no
    // action, and f-4 has neither action nor detection time.
    scans.addFinding(adminScansJson(R"({"id":"f-1","itemId":"7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11","ruleCode":"FR_IBAN",
        "severity":"HIGH","action":"BLOCK","matchCount":3,"detectedAt":"2026-12-15T08:12:44Z"})"));
    scans.addFinding(adminScansJson(R"({"id":"f-2","itemId":"a9","ruleCode":"CREDIT_CARD","severity":"critical",
        "action":"QUARANTINE","matchCount":12,"detectedAt":"2026-12-14T16:30:00Z"})"));
    scans.addFinding(adminScansJson(R"({"id":"f-3","itemId":"5be1c0de-77aa-4b3e-9d1f-0c0ffee00042","ruleCode":"FR_IBAN",
        "severity":"HIGH","matchCount":1,"detectedAt":"2026-12-13T10:05:09Z"})"));
    scans.addFinding(adminScansJson(R"({"id":"f-4","itemId":"","ruleCode":"EMAIL_BULK","severity":"LOW","matchCount":240})"));
}

// Does nothing when the console is not in the widget tree yet, which is why callers wait after the
// navigation before they call it.
void openAdminScansSection(korvane::KorvaneApp& root, korvane::AdminSection section)
{
    if (auto* console = root.findChild<korvane::AdminHomePage*>())
        console->open(section);
}

// Plays the administrator's gestures on the antivirus page: open the section, type the id, press
// the button. The id is copied into the timer's closure because the caller's string is gone when
// the timer fires.
void inspectAdminScansItem(korvane::KorvaneApp& root, const QString& itemId)
{
    openAdminScansSection(root, korvane::AdminSection::antivirus);
    // The pause lets the section build its widgets before they are looked up by object name. With
    // root as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(600, &root, [&root, itemId] {
        if (auto* field = root.findChild<korvane::AppTextField*>(QStringLiteral("antivirusItemField")))
            field->setText(itemId);
        if (auto* inspect = root.findChild<QAbstractButton*>(QStringLiteral("antivirusInspect")))
            inspect->click();
    });
}

// Timers are chained here, each wait starting when the previous step ran. For "infected" the click
// comes 600 + 500 + 600 = 1700 ms after the router reaches "/". A scene that matches no branch,
// such as "console", stays on the page reached by the navigation.
void driveAdminScansScene(korvane::KorvaneApp& root, const QString& scene)
{
    root.router().go(QStringLiteral("/admin"));
    QTimer::singleShot(500, &root, [&root, scene] {
        if (scene == u"antivirus")
            openAdminScansSection(root, korvane::AdminSection::antivirus);
        else if (scene == u"infected")
            inspectAdminScansItem(root, QStringLiteral("  7f3c2a90-51d4-4c8e-9b0a-2e6f1d8c4b11 "));
        else if (scene == u"clean")
            inspectAdminScansItem(root, QStringLiteral("c1e0d2b4-0000-4f00-8000-00000000c1ea"));
        else if (scene == u"rules")
            openAdminScansSection(root, korvane::AdminSection::dlpRules);
        else if (scene == u"findings") {
            openAdminScansSection(root, korvane::AdminSection::dlpFindings);
            QTimer::singleShot(600, &root, [&root] {
                auto* page = root.findChild<korvane::AdminDlpFindingsPage*>();
                if (!page)
                    return;
                // The entry is found by its visible French text, so this depends on the "fr"
                // locale given to the root view in main. If the label changes, nothing is
                // triggered and the list stays unfiltered.
                for (QAction* action : page->filterMenu()->actions()) {
                    if (action->text() == u"Haute")
                        action->trigger();
                }
            });
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-admin-scans-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("see the head of main.cpp"),
        QStringLiteral("scene"), QStringLiteral("console"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1280"));
    parser.addOptions({ sceneOption, themeOption, widthOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    korvane::test::RootFixture fixture;
    // The mode is stored before the fixture starts and before the root view is built, so the
    // window does not open in another theme.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    // The same roles go into the token's claims and into the user object of the login answer, so
    // both sources agree that the user is an administrator.
    const QJsonArray roles { "USER", "TENANT_ADMIN" };
    const QString token = korvane::test::tokenWithClaims(
        QJsonObject { { "sub", "u-1" }, { "tenant_tier", "PRO" }, { "roles", roles } });
    fixture.service.on("POST", "/api/v1/auth/login",
        FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-1" },
            { "token_type", "Bearer" }, { "expires_in", 900 },
            { "user", QJsonObject { { "id", "u-1" }, { "username", "jeanne.martin" }, { "roles", roles } } } }));
    fixture.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
    fixture.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    // The tree must use the drive id that the "me/drive" answer above gives, "d-me"; with another
    // id the root view would ask for a drive nobody serves.
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Projets clients"));
    mine.serve(fixture.service);
    korvane::test::FakeAdminScans scans(fixture.service);
    seedAdminScans(scans);

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // Declared after the fixture and the fakes, so it is destroyed before them and the service
    // outlasts the window that talks to it.
    korvane::KorvaneApp root(dependencies);
    korvane::AppL10n::provide(&root, QStringLiteral("fr"));
    // A width that is not a number becomes 0 here, since toInt() reports failure that way.
    root.resize(parser.value(widthOption).toInt(), 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(adminScansPreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    // Makes the scene run once: later returns to "/" are ignored. The closure holds it by
    // reference, which works because main's frame lives as long as the event loop.
    bool driven = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, scene, &driven](const QString& location) {
            if (location != QLatin1String("/") || driven)
                return;
            driven = true;
            QTimer::singleShot(600, &root, [&root, scene] { driveAdminScansScene(root, scene); });
        });
    return QApplication::exec();
}

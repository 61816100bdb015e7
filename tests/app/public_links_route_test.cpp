/*
 * Drives the public-link pages inside a whole KorvaneApp, over a RootFixture whose loopback
 * service also answers for the links of FakePublicLinks. The fixture is started and the answers
 * registered before the application is built, because the window's dependencies come from the
 * fixture's locator. Signed-in cases put an access and a refresh token into the secure store
 * first, so the session is restored without a login form, then wait for the router to settle on
 * "/". A page is then reached by Router::go() or pushed from the settings, and judged by the
 * location, its cubit's state and the widgets on screen.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/storage/secure_token_storage.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/navigation/pushed_page.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/settings_rail.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/share_password_gate.h"
#include "features/shell/presentation/root_scaffold.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_public_links.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace korvane::test {

namespace {

// Compares the whole text, so a label that merely contains the words does not count.
// isVisibleTo(root) asks whether the label would show if root did, so a label hidden somewhere
// below root is passed over while the state of the window itself plays no part.
bool showsLabel(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}

} // namespace

// The public-link pages are reached by their paths from the application's own router,
// with the services start-up registered.
class PublicLinksRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Signed out: "/p" and "/share/<token>" open without a detour by the sign-in screen.
    void publicPathsOpenWithoutASession()
    {
        // Declared before the application and so destroyed after it: the window works with
        // services that the fixture's locator owns.
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        KorvaneApp app(rootViewDependencies(*f.locator));
        Router& router = app.router();
        // Settling on sign-in shows that the session is known to be signed out. Moving on earlier
        // would test a session still starting up, not a signed-out visitor.
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        router.go(QStringLiteral("/p"));
        // Read straight after go(), without a wait: a redirect to sign-in would show here as
        // "/login".
        QCOMPARE(router.location(), QStringLiteral("/p"));
        QVERIFY(app.findChild<PublicLinkLandingPage*>());
        router.go("/share/" + FakePublicLinks::fileToken);
        QCOMPARE(router.location(), "/share/" + FakePublicLinks::fileToken);
        auto* page = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(page);
        // The page exists as soon as the route opens, but its content comes from the service, so
        // the state is waited for. A file's token has to end in PublicFileReady, where the
        // folder's token used further down ends in PublicFolderReady.
        QVERIFY(waitUntil([&] { return page->cubit().is<PublicFileReady>(); }));
    }

    // The share page's top bar says "Non connecté" and offers "Se connecter" whether or not
    // a user is signed in: it names nobody and adds no way of its own to the files.
    void theShareBarIsTheSameSignedInOrNot_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void theShareBarIsTheSameSignedInOrNot()
    {
        QFETCH(bool, signedIn);
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        // Only the store differs between the rows. With both tokens present before the application
        // is built, the session is restored; with an empty store it ends at sign-in.
        if (signedIn) {
            f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
            f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        }
        // Registered for both rows. The name answered here is the one the share bar is later
        // checked not to show, so it has to be the same text in both places.
        f.service.on("GET", "/api/v1/users/me",
            FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "Jeanne Martin" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1000, 700);
        app.show();
        Router& router = app.router();
        // The expected start depends on the row: "/" once the session is restored, "/login"
        // without one. Waiting for it keeps a late start-up redirect from replacing the share page
        // opened next.
        QVERIFY(waitUntil([&] { return router.location() == (signedIn ? "/" : "/login"); }));
        router.go("/p/" + FakePublicLinks::folderToken);
        auto* page = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->cubit().is<PublicFolderReady>(); }));
        auto* bar = page->findChild<QWidget*>(QStringLiteral("share-app-bar"));
        // The bar is looked up once and its pointer tested inside the wait, so a missing bar fails
        // the check instead of being dereferenced.
        QVERIFY(waitUntil([&] { return bar && bar->isVisible(); }));
        auto* signIn = bar->findChild<AppButton*>(QStringLiteral("share-sign-in"));
        QVERIFY(signIn && signIn->isVisible());
        QCOMPARE(signIn->text(), QStringLiteral("Se connecter"));
        QVERIFY(showsLabel(bar, QStringLiteral("Non connecté")));
        // This counts most in the signed-in row, where the account has a name that could have been
        // shown.
        QVERIFY(!showsLabel(bar, QStringLiteral("Jeanne Martin")));
        QStringList buttons;
        // Hidden buttons are left out, so the list holds what a visitor could press.
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                buttons << button->text();
        }
        // The whole list is compared: a second visible button fails the test whatever its text,
        // just as a missing one does.
        QCOMPARE(buttons, QStringList { "Se connecter" });
    }

    // Signed in, "Se connecter" asks for the sign-in route, which the router turns to the
    // files' location: from the share page's route, and from over the settings the sidebar
    // opened.
    void theShareBarSignInLeadsOnToTheFiles_data()
    {
        QTest::addColumn<bool>("overSettings");
        QTest::newRow("route") << false;
        QTest::newRow("pushed over the settings") << true;
    }
    void theShareBarSignInLeadsOnToTheFiles()
    {
        QFETCH(bool, overSettings);
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on(
            "GET", "/api/v1/users/me", FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1200, 800);
        app.show();
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        if (overSettings) {
            // The location can be "/" before the frame is there, so the frame gets a wait of its
            // own before its sidebar is used.
            QVERIFY(waitUntil([&] { return app.findChild<RootScaffold*>() != nullptr; }));
            app.findChild<RootScaffold*>()->selectSidebarEntry(QStringLiteral("settings"));
            QVERIFY(waitUntil([&] { return app.findChild<SettingsPage*>() != nullptr; }));
            auto* settings = app.findChild<SettingsPage*>();
            // The click is made only if the rail has such an entry. Either way the wait below
            // decides whether the public-link tile is reachable.
            if (auto* advanced = settings->findChild<SettingsRailEntry*>(QStringLiteral("railEntry-advanced")))
                advanced->click();
            QVERIFY(waitUntil([&] { return settings->findChild<AppListTile*>(QStringLiteral("publicLinkEntry")); }));
            // The signal is raised directly, so the tile need not be scrolled into view or hit by
            // a pointer. The landing page is looked up with no wait, so it has to be created
            // before the signal's handlers return.
            Q_EMIT settings->findChild<AppListTile*>(QStringLiteral("publicLinkEntry"))->clicked();
            auto* landing = app.findChild<PublicLinkLandingPage*>();
            QVERIFY(landing);
            // The field is given the bare token, not a full address, and that has to be enough to
            // open the folder.
            landing->findChild<AppTextField*>(QStringLiteral("landing-link"))->lineEdit()->setText(FakePublicLinks::folderToken);
            landing->findChild<AppButton*>(QStringLiteral("landing-open"))->click();
        } else {
            router.go("/share/" + FakePublicLinks::folderToken);
        }
        // The button is searched for again at each round because the share page may still be
        // loading when the wait begins. Both ways in meet here, and the rest of the test is common
        // to them.
        QVERIFY(waitUntil([&] {
            auto* signIn = app.findChild<AppButton*>(QStringLiteral("share-sign-in"));
            return signIn && signIn->isVisible();
        }));
        app.findChild<AppButton*>(QStringLiteral("share-sign-in"))->click();
        // Over the settings, the pages pushed over them go and the settings, at the
        // files' location, show again; from the share route, the files show.
        QVERIFY(waitUntil([&] {
            // The share page may be deleted or only hidden once it is left, and both count as
            // gone. The location alone would not be enough: pages pushed over the window leave it
            // unchanged, so it can read "/" before the click has had its effect.
            auto* share = app.findChild<PublicShareConsumerPage*>();
            return router.location() == "/" && (!share || !share->isVisible());
        }));
        // As with the share page, a pushed page that still exists is accepted as long as it is not
        // visible.
        QVERIFY(!app.findChild<PushedPage*>() || !app.findChild<PushedPage*>()->isVisible());
        if (!overSettings) {
            // Checked for the route row only: over the settings, it is the settings that show
            // again, not the file browser.
            auto* browser = app.findChild<FilesBrowserPage*>();
            QVERIFY(waitUntil([&] { return browser && browser->isVisible(); }));
        }
    }

    // Signed in: a wrong link password on "/p/<token>" leaves the account session alone:
    // no bearer goes out, nothing is renewed, the user stays signed in.
    void aWrongLinkPasswordNeverTouchesTheSession()
    {
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on(
            "GET", "/api/v1/users/me", FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        KorvaneApp app(rootViewDependencies(*f.locator));
        Router& router = app.router();
        // The session has to be restored before the link is opened; otherwise the checks at the
        // end would say nothing about a signed-in user.
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        router.go("/p/" + FakePublicLinks::protectedToken);
        auto* page = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(page);
        // The gate appears once the service has answered that this link needs a password, so the
        // field may be looked up only after this wait.
        QVERIFY(waitUntil([&] { return page->findChild<SharePasswordGate*>() != nullptr; }));
        auto* field = page->findChild<AppTextField*>(QStringLiteral("share-password"));
        field->lineEdit()->setText(QStringLiteral("mauvais"));
        // Return in the field submits the password; no button is pressed.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        // A password being asked for is not enough to know the attempt was answered, since the
        // page asks before the first try too. The wait therefore looks for the failure the state
        // carries.
        QVERIFY(waitUntil([&] {
            const auto* asked = page->cubit().as<PublicFolderPasswordRequired>();
            return asked && asked->failure;
        }));
        QCOMPARE(page->cubit().as<PublicFolderPasswordRequired>()->failure->kind(), FailureKind::Auth);
        // The refusal is an Auth failure, the kind an expired session could also give. That makes
        // the zero telling: a client confusing the two would have asked for a new token here.
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/refresh").size(), 0);
        // Looks at the recorded requests under the public path. The path is the failure message,
        // so a request that carries the bearer can be told from the others.
        for (const RecordedRequest& request : f.service.requestsTo("*", "/api/v1/public/*"))
            QVERIFY2(!request.hasHeader("authorization"), request.rawPath.constData());
        // Tests that a token is still stored, not which one: signing the user out would have to
        // remove it.
        QVERIFY(f.secureStore->value(SecureTokenStorage::accessTokenKey));
        QCOMPARE(router.location(), "/p/" + FakePublicLinks::protectedToken);
    }

    // Signed in, the settings' "Ouvrir un lien partagé" pushes the landing page over the
    // window; a folder link goes on to its share page; back twice and the settings are
    // there as they were, on the same location.
    void theSettingsEntryPushesTheLandingPageAndComesBack()
    {
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on(
            "GET", "/api/v1/users/me", FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1200, 800);
        app.show();
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        // Opened by its route here, so the location is "/settings" and can be told from "/" in the
        // checks that follow.
        router.go(QStringLiteral("/settings"));
        QVERIFY(waitUntil([&] { return app.findChild<SettingsPage*>() != nullptr; }));
        // Kept to the end, where the same object has to be found again.
        auto* settings = app.findChild<SettingsPage*>();
        if (auto* advanced = settings->findChild<SettingsRailEntry*>(QStringLiteral("railEntry-advanced")))
            advanced->click();
        QVERIFY(waitUntil([&] { return settings->findChild<AppListTile*>(QStringLiteral("publicLinkEntry")); }));
        Q_EMIT settings->findChild<AppListTile*>(QStringLiteral("publicLinkEntry"))->clicked();

        auto* landing = app.findChild<PublicLinkLandingPage*>();
        QVERIFY(landing);
        // A QPointer becomes null when its object is destroyed. That is how the waits below notice
        // that a page has gone, where a plain pointer would dangle.
        QPointer<PushedPage> pushed = PushedPage::of(landing);
        QVERIFY(pushed && pushed->isVisible());
        // The pushed page covers the whole window, the sidebar included, not just the area where
        // the settings stand.
        QCOMPARE(pushed->geometry(), app.rect());
        // Pushing a page is not a route change, so the location still names the page underneath.
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        landing->findChild<AppTextField*>(QStringLiteral("landing-link"))->lineEdit()->setText(FakePublicLinks::folderToken);
        landing->findChild<AppButton*>(QStringLiteral("landing-open"))->click();
        QVERIFY(waitUntil([&] { return app.findChild<PublicShareConsumerPage*>() != nullptr; }));
        auto* share = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(waitUntil([&] { return share->cubit().is<PublicFolderReady>(); }));
        QPointer<PushedPage> sharePushed = PushedPage::of(share);
        // The share page gets a pushed page of its own on top of the landing page's, which is why
        // coming back takes two steps.
        QVERIFY(sharePushed && sharePushed != pushed);

        // The key goes to whichever widget has the focus, so this also needs the focus to be
        // inside the pushed page. Escape and, below, Alt+Left are two ways back, each tried once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return sharePushed.isNull(); }));
        // One step back removes one page: the landing page must have survived the Escape.
        QVERIFY(pushed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return pushed.isNull(); }));
        // The same object as before, so the settings were kept beneath the pushed pages and not
        // built anew.
        QCOMPARE(app.findChild<SettingsPage*>(), settings);
        QVERIFY(settings->isVisible());
        QCOMPARE(router.location(), QStringLiteral("/settings"));
    }
};

KORVANE_TEST(PublicLinksRouteTest)

} // namespace korvane::test

#include "public_links_route_test.moc"

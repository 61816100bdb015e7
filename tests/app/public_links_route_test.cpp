#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "core/storage/secure_token_storage.h"
#include "design_system/controls/app_text_field.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/share_password_gate.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_public_links.h"
#include "support/test_registry.h"

#include <QLineEdit>
#include <QTest>

namespace korvane::test {

// The public-link pages are reached by their paths from the application's own router,
// with the services start-up registered.
class PublicLinksRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Signed out: "/p" and "/share/<token>" open without a detour by the sign-in screen.
    void publicPathsOpenWithoutASession()
    {
        RootFixture f;
        QVERIFY(f.start());
        FakePublicLinks links = FakePublicLinks::standardLinks();
        links.serve(f.service);
        KorvaneApp app(rootViewDependencies(*f.locator));
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        router.go(QStringLiteral("/p"));
        QCOMPARE(router.location(), QStringLiteral("/p"));
        QVERIFY(app.findChild<PublicLinkLandingPage*>());
        router.go("/share/" + FakePublicLinks::fileToken);
        QCOMPARE(router.location(), "/share/" + FakePublicLinks::fileToken);
        auto* page = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->cubit().is<PublicFileReady>(); }));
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
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        router.go("/p/" + FakePublicLinks::protectedToken);
        auto* page = app.findChild<PublicShareConsumerPage*>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->findChild<SharePasswordGate*>() != nullptr; }));
        auto* field = page->findChild<AppTextField*>(QStringLiteral("share-password"));
        field->lineEdit()->setText(QStringLiteral("mauvais"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] {
            const auto* asked = page->cubit().as<PublicFolderPasswordRequired>();
            return asked && asked->failure;
        }));
        QCOMPARE(page->cubit().as<PublicFolderPasswordRequired>()->failure->kind(), FailureKind::Auth);
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/refresh").size(), 0);
        for (const RecordedRequest& request : f.service.requestsTo("*", "/api/v1/public/*"))
            QVERIFY2(!request.hasHeader("authorization"), request.rawPath.constData());
        QVERIFY(f.secureStore->value(SecureTokenStorage::accessTokenKey));
        QCOMPARE(router.location(), "/p/" + FakePublicLinks::protectedToken);
    }
};

KORVANE_TEST(PublicLinksRouteTest)

} // namespace korvane::test

#include "public_links_route_test.moc"

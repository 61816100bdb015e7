/*
 * Starts the application on a stored session and checks where the keys page can be reached and
 * where a new key ends up. The path is tried first and must give the error page; the page is then
 * opened through the root layout, and a key is generated through its cubit. The fake registry and
 * the fixture's secure store are compared at the end.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "core/storage/secure_token_storage.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/data/keypair_service.h"
#include "features/e2ee/presentation/e2ee_keys_body.h"
#include "features/e2ee/presentation/e2ee_settings_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_e2ee_keys.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace korvane::test {

class E2eeRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The keys page has no path of its own: the root layout shows it (its rail entry),
    // over the services start-up registered, and its new key's private half lands in the
    // application's credential store.
    void keysPageOpensInTheRootLayoutOnly()
    {
        RootFixture f;
        QVERIFY(f.start());
        FakeE2eeKeys registry(f.service);
        // The tokens are stored before the app is built, so it restores the session by itself and
        // no sign-in is run.
        f.secureStore->setValue(
            SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" }, { "tenant_tier", "BUSINESS" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on(
            "GET", "/api/v1/users/me", FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));

        KorvaneApp app(rootViewDependencies(*f.locator));
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        router.go(QStringLiteral("/settings/e2ee"));
        QVERIFY(!app.findChild<E2eeSettingsPage*>());
        QVERIFY(app.findChild<QWidget*>(QStringLiteral("errorPageTitle")));
        router.go(QStringLiteral("/"));
        // The layout left for the error page may still await its deletion: take the one
        // on screen.
        RootScaffold* scaffold = nullptr;
        QVERIFY(waitUntil([&] {
            // Objects given to deleteLater go only when this event is delivered, so it is sent by
            // hand on each try.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The app is never shown in this test, so isVisible would be false for every layout;
            // isVisibleTo tells whether one would appear if the app were.
            for (RootScaffold* candidate : app.findChildren<RootScaffold*>()) {
                if (candidate->isVisibleTo(&app))
                    scaffold = candidate;
            }
            return scaffold != nullptr;
        }));
        scaffold->showPage(QStringLiteral("e2ee"), false);
        auto* page = scaffold->findChild<E2eeSettingsPage*>();
        QVERIFY(page);
        auto* body = page->findChild<E2eeKeysBody*>();
        QVERIFY(body);
        // The existing keys load asynchronously; a new one is generated only once they are in.
        QVERIFY(waitUntil([&] { return body->cubit().is<E2eeKeysLoaded>(); }));

        runTask(body->cubit().generateAndRegister(QStringLiteral("Bureau")));
        QCOMPARE(registry.keys().size(), 1);
        // The fingerprint comes from what the registry received and is used to look up the local
        // entry, which ties the registered key to the private half stored here.
        const QString fingerprint = registry.keys().at(0).value("fingerprint").toString();
        QVERIFY(f.secureStore->value(KeypairService::privateKeyEntry(fingerprint)));
    }
};

KORVANE_TEST(E2eeRouteTest)

} // namespace korvane::test

#include "e2ee_route_test.moc"

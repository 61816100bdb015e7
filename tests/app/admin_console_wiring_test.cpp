/*
 * Starts the composed application against scripted service answers, signs in a user with the
 * administrator role, goes to the console and compares the listed sections with the expected set
 * before opening one of them. The answers are registered before the application is built, so its
 * first requests already find them. The fixture holding the locator is declared before the
 * application and therefore outlives it. The steps are paced by waitUntil because pages and
 * figures arrive asynchronously.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_list_tile.h"
#include "features/admin/presentation/admin_home_page.h"
#include "features/quotas/presentation/admin_org_quota_page.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_tenant_admin.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace korvane::test {

// The administration console as the composed application builds it.
class AdminConsoleWiringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every section has its page, so every row is listed; the organization storage row
    // opens its page over the console with the service's figures.
    void everySectionIsListedAndOrganizationStorageOpens()
    {
        RootFixture f;
        QVERIFY(f.start());
        // Shared by the token claims and the user in the login reply, so the two cannot disagree
        // about the administrator role.
        const QJsonArray roles { "USER", "TENANT_ADMIN" };
        const QString token = tokenWithClaims(QJsonObject {
            { "sub", "u-1" }, { "tenant_tier", "PRO" }, { "active_org_id", "org-1" }, { "roles", roles } });
        f.service.on("POST", "/api/v1/auth/login",
            FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-1" },
                { "token_type", "Bearer" }, { "expires_in", 900 },
                { "user", QJsonObject { { "id", "u-1" }, { "username", "jeanne" }, { "roles", roles } } } }));
        // With this request failing, sign-in has to reach "/" without an app token.
        f.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeTenantAdmin admin(f.service);
        admin.setOrgQuotaAnswer(FakeResponse::data(QJsonObject { { "usedBytes", 10 }, { "quotaBytes", 100 } }));
        f.service.on("GET", "/api/v1/tenant/quotas/breakdown",
            FakeResponse::data(QJsonObject { { "categories", QJsonArray {} }, { "totalCount", 0 }, { "totalSize", 0 } }));

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        f.signIn();
        // Sign-in must have landed before the next move, because a signed-out session is sent from
        // a private path to /login.
        QVERIFY(waitUntil([&] { return app.router().location() == QStringLiteral("/"); }));
        app.router().go(QStringLiteral("/admin"));
        QVERIFY(waitUntil([&] { return !app.findChildren<AppListTile*>(QStringLiteral("adminSection")).isEmpty(); }));
        QSet<int> listed;
        AppListTile* storage = nullptr;
        for (AppListTile* tile : app.findChildren<AppListTile*>(QStringLiteral("adminSection"))) {
            const int section = tile->property("section").toInt();
            listed.insert(section);
            if (section == int(AdminSection::organizationQuota))
                storage = tile;
        }
        const QSet<int> all { int(AdminSection::antivirus), int(AdminSection::dlpRules), int(AdminSection::dlpFindings),
            int(AdminSection::watermark), int(AdminSection::groups), int(AdminSection::organization),
            int(AdminSection::groupQuotas), int(AdminSection::organizationQuota), int(AdminSection::sharingPolicies),
            int(AdminSection::webhooks) };
        // Set equality fails on a missing section and on one too many, so a new section must be
        // added to this set as well. Order and duplicates do not count.
        QCOMPARE(listed, all);
        QVERIFY(storage);
        // Emitting the signal directly needs no mouse position, so the row may lie outside the
        // visible part of the list.
        Q_EMIT storage->clicked();
        // The label is looked up again at each poll because it may not exist until the page is
        // built.
        QVERIFY(waitUntil([&] {
            auto* figures = app.findChild<QLabel*>(QStringLiteral("orgQuotaFigures"));
            return figures && figures->isVisible();
        }));
        auto* page = app.findChild<AdminOrgQuotaPage*>();
        QVERIFY(page && page->isVisible());
    }
};

KORVANE_TEST(AdminConsoleWiringTest)

} // namespace korvane::test

#include "admin_console_wiring_test.moc"

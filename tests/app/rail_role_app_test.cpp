/*
 * Checks, in a whole signed-in application, which role the rail's card shows while an
 * organization's drive is open. Each row pairs the account's tenant roles with an organization
 * role that points the other way, so a line drawn from the wrong source would show. The service's
 * answers are registered first, the window is shown, and only then does the account sign in. The
 * test clicks the organization's drive in the sidebar, then watches the role line for a while
 * before comparing it.
 */
#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "root_fixture.h"
#include "support/fake_drive_tree.h"
#include "support/fake_organizations.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QStringList>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The rail's card, in the signed-in application, with an organization's drive on screen.
class RailRoleAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The role line says whether the account administers the tenant: the role it holds in
    // the organization whose drive is open does not change it.
    void roleLineIsTheTenantRole_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("organizationRole");
        QTest::addColumn<QString>("shown");
        // The strongest role in the organization with no tenant role beyond USER: the line must
        // still read "Membre".
        QTest::newRow("owner of the organization, no tenant role") << QStringList { "USER" } << "OWNER" << "Membre";
        // The reverse case: a mere VIEWER in the organization who holds TENANT_ADMIN must read
        // "Administrateur".
        QTest::newRow("tenant administrator, viewer in the organization")
            << QStringList { "USER", "TENANT_ADMIN" } << "VIEWER" << "Administrateur";
    }
    void roleLineIsTheTenantRole()
    {
        QFETCH(QStringList, roles);
        QFETCH(QString, organizationRole);
        RootFixture f;
        QVERIFY(f.start());
        // The same roles go into the token's claims and into the user of the sign-in answer, so
        // the expected text does not depend on which of the two is read.
        const QJsonArray claimed = QJsonArray::fromStringList(roles);
        const QString token = tokenWithClaims(
            QJsonObject { { "sub", "u-1" }, { "tenant_tier", "PRO" }, { "active_org_id", "org-1" }, { "roles", claimed } });
        f.service.on("POST", "/api/v1/auth/login",
            FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-1" },
                { "token_type", "Bearer" }, { "expires_in", 900 },
                { "user", QJsonObject { { "id", "u-1" }, { "username", "u-1" }, { "roles", claimed } } } }));
        // Requests for an app token are refused, so the sign-in has to complete without one.
        f.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
        // The organizationId added here ties the drive to "org-1", the organization named in the
        // token and the one whose membership is set below. All three must agree for the
        // organization's role to be in play.
        QJsonObject team = rootDriveJson("d-org", "ORGANIZATION");
        team.insert(QStringLiteral("organizationId"), QStringLiteral("org-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL"), team }));
        f.service.on("GET", "/api/v1/drives/d-org", FakeResponse::data(team));
        f.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
        // The trees and the organizations are declared before the application, so they outlive it.
        FakeDriveTree mine(QStringLiteral("d-me"));
        mine.serve(f.service);
        FakeDriveTree theirs(QStringLiteral("d-org"));
        theirs.serve(f.service);
        FakeOrganizations organizations(f.service);
        organizations.setMembership(QStringLiteral("org-1"), organizationRole);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1300, 800);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        f.signIn();
        RootScaffold* frame = nullptr;
        WorkspaceSidebar* sidebar = nullptr;
        // The frame and its sidebar appear only after signing in, so both are looked up afresh at
        // each round until the organization's drive has a row.
        QVERIFY(waitUntil([&] {
            frame = app.findChild<RootScaffold*>();
            sidebar = frame ? frame->findChild<WorkspaceSidebar*>() : nullptr;
            return sidebar && sidebar->driveRow(QStringLiteral("d-org"));
        }));
        // The row is asked for again at each use and never kept, so a sidebar that rebuilds its
        // rows leaves no stale pointer here.
        QTest::mouseClick(sidebar->driveRow(QStringLiteral("d-org")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return sidebar->driveRow(QStringLiteral("d-org"))->isSelected(); }));
        QLabel* role = nullptr;
        QVERIFY(waitUntil([&] {
            role = frame->findChild<QLabel*>(QStringLiteral("railUserRole"));
            return role && role->isVisible();
        }));
        QFETCH(QString, shown);
        // A role taken from the organization's answers would replace the line within
        // moments of the drive being open; none may.
        waitUntil([&] { return role->text() != shown; }, 2000);
        // The wait above stops early if the text changes, and its result is not used: this
        // comparison decides. When all is well the wait runs its full length, so each row of this
        // test takes that long.
        QCOMPARE(role->text(), shown);
    }
};

KORVANE_TEST(RailRoleAppTest)
#include "rail_role_app_test.moc"

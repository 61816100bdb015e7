/*
 * Brings a real application window up to its signed-in home page against canned service answers,
 * then lets a test walk to a page and check where its back arrow led. start() must succeed first,
 * because it registers the answers, signs in and finds the frame that the navigation helpers
 * dereference unchecked. open() takes a road as text, such as "sidebar:groups", and waits for the
 * matching page; arrivedAt() takes a place name and judges what is visible at that moment. Both
 * rest on shown() and inlinePage(), which look at live widgets and keep no record of the
 * navigation.
 */
#pragma once

#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "design_system/controls/app_card.h"
#include "features/admin/presentation/admin_home_page.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/groups/presentation/group_detail_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/organizations/presentation/organization_page.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"

#include <QJsonArray>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace korvane::test {

// The signed-in application of an owner of organization "org-1", which has one group.
struct SignedInApp {
    // Declared first so that it is destroyed last: the application is built on its locator and the
    // fakes on its service, and members go in reverse order.
    RootFixture f;
    std::unique_ptr<FakeDriveTree> tree;
    std::unique_ptr<FakeOrganizations> organizations;
    std::unique_ptr<FakeGroups> groups;
    std::unique_ptr<KorvaneApp> app;
    // Not owned: a widget inside app, null until start() has found it.
    RootScaffold* frame = nullptr;
    // What the personal drive holds besides its root, put there before the sign-in.
    std::function<void(FakeDriveTree&)> seedTree;

    // Returns false when the fixture does not start, the window does not become active, or the
    // home page with its file browser does not appear in time. seedTree has to be set before the
    // call.
    bool start(int width)
    {
        if (!f.start())
            return false;
        // Shared by the token's claims and the login answer's user, so the two cannot disagree.
        const QJsonArray roles { "USER", "TENANT_ADMIN" };
        const QString token = tokenWithClaims(QJsonObject {
            { "sub", "u-me" }, { "tenant_tier", "PRO" }, { "active_org_id", "org-1" }, { "roles", roles } });
        f.service.on("POST", "/api/v1/auth/login",
            FakeResponse::data(QJsonObject { { "access_token", token }, { "refresh_token", "rt-u-me" },
                { "token_type", "Bearer" }, { "expires_in", 900 },
                { "user", QJsonObject { { "id", "u-me" }, { "username", "jeanne" }, { "roles", roles } } } }));
        f.service.on("POST", "/api/v1/users/me/app-tokens", FakeResponse::error(503, "indisponible"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives",
            FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL"), rootDriveJson("d-org", "ORGANIZATION") }));
        f.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
        tree = std::make_unique<FakeDriveTree>(QStringLiteral("d-me"));
        // An empty std::function throws when called, hence the test; without a seed the tree is
        // served as constructed.
        if (seedTree)
            seedTree(*tree);
        tree->serve(f.service);
        organizations = std::make_unique<FakeOrganizations>(f.service);
        organizations->setMembership(QStringLiteral("org-1"), QStringLiteral("OWNER"));
        // The id equals the token's "sub", which makes this member the signed-in user.
        organizations->addMember(QStringLiteral("org-1"), QStringLiteral("u-me"), QStringLiteral("OWNER"),
            QStringLiteral("Jeanne"), QStringLiteral("Martin"), QStringLiteral("jeanne@exemple.fr"));
        // Enough members for the page to offer its search.
        for (int i = 0; i < 8; ++i) {
            organizations->addMember(QStringLiteral("org-1"), QStringLiteral("u-%1").arg(i), QStringLiteral("VIEWER"),
                QStringLiteral("Membre %1").arg(i));
        }
        groups = std::make_unique<FakeGroups>(f.service);
        groups->addGroup(QStringLiteral("org-1"), QStringLiteral("Comptabilité"));

        app = std::make_unique<KorvaneApp>(rootViewDependencies(*f.locator));
        app->resize(width, 800);
        app->show();
        app->activateWindow();
        if (!QTest::qWaitForWindowActive(app.get()))
            return false;
        f.signIn();
        // The frame is looked up again on each poll, since the shell may not exist yet just after
        // the sign-in.
        return waitUntil([this] {
            frame = app->findChild<RootScaffold*>();
            return frame && app->router().location() == QStringLiteral("/") && shown<FilesBrowserPage>();
        });
    }

    // Hidden pages can stay in the widget tree, so finding one by type proves nothing; the first
    // visible one is returned, and a page under a hidden ancestor does not count as visible.
    template <typename Page> Page* shown() const
    {
        for (Page* page : app->findChildren<Page*>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }

    // The page the content area shows in place of the branches, if any.
    QWidget* inlinePage() const
    {
        QWidget* shown = frame->findChild<QStackedWidget*>(QStringLiteral("shellContent"))->currentWidget();
        // The branches are themselves a stacked widget, so a current widget of that type means
        // that no page has replaced them.
        return qobject_cast<QStackedWidget*>(shown) ? nullptr : shown;
    }

    static AppCard* groupCard(QWidget* list)
    {
        auto* card = list->findChild<AppCard*>(QStringLiteral("groupCard"));
        return card && card->isVisible() ? card : nullptr;
    }

    bool clickSidebar(const QString& key)
    {
        WorkspaceSidebar* sidebar = frame->findChild<WorkspaceSidebar*>();
        ShellNavRow* row = nullptr;
        // The assignment inside the condition keeps the row that passed the test for the click
        // below.
        if (!waitUntil([&] { return (row = sidebar->entryRow(key)) && row->isVisible(); }))
            return false;
        QTest::mouseClick(row, Qt::LeftButton);
        return true;
    }

    // Follows a road to a page; the page it shows, or none.
    QWidget* open(const QString& road)
    {
        // Takes everything after the first colon: "sidebar:groups" gives "groups", "route:/a:b"
        // gives "/a:b", and "group", having no colon, gives an empty string.
        const QString argument = road.section(QLatin1Char(':'), 1);
        if (road.startsWith(QLatin1String("route:")))
            app->router().go(argument);
        else if (road.startsWith(QLatin1String("sidebar:")) && !clickSidebar(argument))
            return nullptr;
        QWidget* page = nullptr;
        // The suffix tests come before the prefix ones, so a road like "route:/x/groups" waits for
        // the groups list rather than for the router's current widget.
        if (road.endsWith(QLatin1String("organization"))) {
            waitUntil([&] { return (page = shown<OrganizationView>()) != nullptr; });
        } else if (road.endsWith(QLatin1String("groups"))) {
            // The list can be visible before its card is, and the "group" road clicks that card,
            // so both are awaited.
            waitUntil([&] { return (page = shown<GroupsListView>()) && groupCard(page); });
        } else if (road == QLatin1String("group")) {
            QWidget* list = open(QStringLiteral("sidebar:groups"));
            if (!list)
                return nullptr;
            QTest::mouseClick(groupCard(list), Qt::LeftButton);
            waitUntil([&] { return (page = shown<GroupDetailPage>()) != nullptr; });
        } else if (road == QLatin1String("console section")) {
            frame->openDrawer();
            ShellNavRow* entry = frame->findChild<AppDrawer*>()->entry(QStringLiteral("Console admin"));
            if (!entry)
                return nullptr;
            QTest::mouseClick(entry, Qt::LeftButton);
            AdminHomePage* console = nullptr;
            // The console is dereferenced next, so a timeout has to end the road here.
            if (!waitUntil([&] { return (console = shown<AdminHomePage>()) != nullptr; }))
                return nullptr;
            console->open(AdminSection::organization);
            waitUntil([&] { return (page = shown<OrganizationView>()) != nullptr; });
        } else if (road.startsWith(QLatin1String("entry:"))) {
            frame->selectSidebarEntry(argument);
            waitUntil([&] { return (page = inlinePage()) && page->isVisible(); });
        } else if (road.startsWith(QLatin1String("route:"))) {
            waitUntil([&] {
                page = static_cast<QStackedWidget*>(app->router().view())->currentWidget();
                // The location is compared too, because the page shown before the navigation would
                // already pass the visibility test.
                return page && page->isVisible() && app->router().location() == argument;
            });
        }
        QCoreApplication::processEvents();
        return page;
    }

    // Where the road's back arrow leads.
    bool arrivedAt(const QString& place) const
    {
        // A page closed with deleteLater() stays a child of the window until its deferred deletion
        // is delivered; delivering it now keeps shown() from finding a page that is already on its
        // way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (place == QLatin1String("home route"))
            return app->router().location() == QStringLiteral("/") && shown<FilesBrowserPage>();
        if (place == QLatin1String("files"))
            return shown<FilesBrowserPage>() && !shown<OrganizationView>() && !shown<GroupsListView>() && !inlinePage();
        if (place == QLatin1String("groups"))
            return shown<GroupsListView>() && !shown<GroupDetailPage>();
        if (place == QLatin1String("same page")) {
            // Nothing happens: give it the time to.
            QTest::qWait(300);
            return inlinePage() && inlinePage()->isVisible();
        }
        if (place == QLatin1String("console"))
            return shown<AdminHomePage>() && !shown<OrganizationView>();
        // An unknown place name counts as not arrived.
        return false;
    }
};

} // namespace korvane::test

/*
 * Drives a Router through its public calls and checks which page it shows, which builders ran and
 * what location it reports. The usual course is to fill a RouteTable with builders that record
 * their calls in a log, construct the router with a redirect and a start location, navigate, and
 * compare the log and the widget tree with the expected state. Pages that are replaced are deleted
 * through the event queue, so a test that checks that one has gone flushes the deferred deletes
 * first. The builders refer to their logs by address, so the logs are declared before the router
 * and outlive it.
 */
#include "router/router.h"
#include "router/shell_navigation.h"
#include "support/test_registry.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

using namespace korvane;

namespace {

// Objects passed to deleteLater() wait for the event loop, which does not run between the steps of
// a test. Sending these events by hand makes the deletion happen here, so that a QPointer checked
// afterwards is null if its widget was scheduled.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pages that say what they were built for, and counts of how often each was built.
struct PageLog {
    // Read with value(), which gives 0 for a page that was never built and adds no entry.
    QMap<QString, int> builds;
    // In the order of the builds, so last() is the match that the latest page was built from.
    QList<RouteMatch> matches;

    // The builder keeps a pointer to this log, so the log must neither move nor end before the
    // table that holds the builder. The label gets no parent here. Its object name serves both
    // shownPage() and the findChild() lookups.
    PageBuilder page(const QString& name)
    {
        return [this, name](const RouteMatch& match) {
            ++builds[name];
            matches.append(match);
            auto* label = new QLabel(name);
            label->setObjectName(name);
            return label;
        };
    }
};

// Walks down from the router's view to the innermost page and returns its object name. With a
// layout, /recent goes from the outer stack to the frame, from there to the branch stack found
// among its children, and then to the label "recent", which holds no further stack. Each stack on
// the way must have a current widget, as a null one would be dereferenced.
QString shownPage(const Router& router)
{
    const auto* stack = qobject_cast<QStackedWidget*>(router.view());
    QWidget* current = stack->currentWidget();
    // Inside the shell, the page sits in the branch stack, within the layout if any.
    for (;;) {
        // This case is met when the shell has no layout and the branch stack itself is the current
        // widget. findChild() looks at descendants only and would miss it.
        if (auto* stackShown = qobject_cast<QStackedWidget*>(current))
            current = stackShown->currentWidget();
        else if (auto* inner = current->findChild<QStackedWidget*>())
            current = inner->currentWidget();
        else
            return current->objectName();
    }
}

// A layout around the branch stack, as the application's root layout embeds it.
struct ShellLayoutLog {
    int builds = 0;
    // Both pointers turn null when their object is destroyed, which lets a test see the end of the
    // shell without touching freed memory.
    QPointer<ShellNavigation> navigation;
    QPointer<QWidget> layout;

    // Adding the branch stack to the box makes it a child of the frame, so it is destroyed along
    // with the frame. The latest build overwrites the recorded pointers, while the count keeps
    // growing.
    std::function<QWidget*(ShellNavigation&)> builder()
    {
        return [this](ShellNavigation& nav) {
            ++builds;
            navigation = &nav;
            auto* frame = new QWidget;
            auto* box = new QVBoxLayout(frame);
            box->addWidget(new QLabel(QStringLiteral("rail")));
            box->addWidget(nav.branchStack());
            layout = frame;
            return frame;
        };
    }
};

// The order of the branches fixes the indexes the tests use: /recent is 0, /pinned 1,
// /shared-with-me 2 and / is 3. The key of /pinned is "offline", unlike its path and page name, so
// a lookup that mixed these up would be noticed.
RouteTable tableWithShell(PageLog& log, ShellLayoutLog& shellLog)
{
    RouteTable table;
    table.routes = { { "/login", log.page("login") }, { "/share/:token", log.page("share") },
        { "/settings", log.page("settings") }, { "/settings/about", log.page("about") } };
    ShellRoute shell;
    shell.buildLayout = shellLog.builder();
    // The shared branch has no key: no entry names it.
    shell.branches = { { "/recent", log.page("recent"), "recent" }, { "/pinned", log.page("pinned"), "offline" },
        { "/shared-with-me", log.page("shared") }, { "/", log.page("files"), "home" } };
    table.shell = shell;
    table.errorPage = log.page("error");
    return table;
}

using RedirectMap = QMap<QString, QString>;

} // namespace

class RouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topLevelPagesAreBuiltPerLocation()
    {
        PageLog log;
        ShellLayoutLog shellLog;
        // The start location is reached inside the constructor, before the spy exists, so the spy
        // counts from the first go().
        Router router(tableWithShell(log, shellLog), {}, QStringLiteral("/login"));
        QSignalSpy changes(&router, &Router::locationChanged);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(shownPage(router), QStringLiteral("login"));
        // Held weakly to show that the page left behind is destroyed, not merely hidden, once the
        // deferred deletes have run.
        QPointer<QWidget> login = router.view()->findChild<QWidget*>(QStringLiteral("login"));

        router.go(QStringLiteral("/share/a%20b?x=1"));
        QCOMPARE(router.location(), QStringLiteral("/share/a%20b?x=1"));
        QCOMPARE(shownPage(router), QStringLiteral("share"));
        QCOMPARE(log.matches.last().params.value(QStringLiteral("token")), QStringLiteral("a b"));
        QCOMPARE(log.matches.last().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        QCOMPARE(changes.count(), 1);
        flushDeletes();
        QVERIFY(!login);

        // The same location again (trailing slash aside) changes nothing.
        router.go(QStringLiteral("/share/a%20b/?x=1"));
        // The input is normalised to /share/a%20b?x=1 before it is compared with the current
        // location, so there is neither a second build nor a signal.
        QCOMPARE(log.builds.value(QStringLiteral("share")), 1);
        QCOMPARE(changes.count(), 1);

        // Parents are not prefixes: each nested path is its own page.
        router.go(QStringLiteral("/settings/about"));
        QCOMPARE(shownPage(router), QStringLiteral("about"));
        QCOMPARE(log.builds.value(QStringLiteral("settings")), 0);
    }

    void unknownLocationShowsTheErrorPage()
    {
        PageLog log;
        ShellLayoutLog shellLog;
        Router router(tableWithShell(log, shellLog), {}, QStringLiteral("/nowhere/x?y=1"));
        QCOMPARE(shownPage(router), QStringLiteral("error"));
        // The error page does not replace the location: the address that was asked for stays,
        // query included, and is also what the builder of the error page receives.
        QCOMPARE(router.location(), QStringLiteral("/nowhere/x?y=1"));
        QCOMPARE(log.matches.last().location, QStringLiteral("/nowhere/x?y=1"));

        // Pages find their router once shown.
        QWidget* page = router.view()->findChild<QWidget*>(QStringLiteral("error"));
        QCOMPARE(Router::of(page), &router);
        QCOMPARE(Router::of(nullptr), nullptr);
    }

    void redirects_data()
    {
        QTest::addColumn<RedirectMap>("rules");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        // Seven hops lead from /r0 to /r7, more than the router follows. Starting at /r2 leaves
        // exactly five, which end at /r7; starting at /r0, the fifth ends at /r5, although a rule
        // for /r5 exists.
        const RedirectMap endless { { "/r0", "/r1" }, { "/r1", "/r2" }, { "/r2", "/r3" }, { "/r3", "/r4" },
            { "/r4", "/r5" }, { "/r5", "/r6" }, { "/r6", "/r7" } };
        QTest::newRow("none") << RedirectMap() << "/login"
                              << "/login";
        QTest::newRow("chain followed") << RedirectMap { { "/a", "/b" }, { "/b", "/login" } } << "/a"
                                        << "/login";
        // The rule is found under /a because the redirect is asked with the bare path. The x=1 of
        // the request is lost, and the query of the target takes its place.
        QTest::newRow("query not seen, target query kept") << RedirectMap { { "/a", "/settings?tab=2" } } << "/a?x=1"
                                                           << "/settings?tab=2";
        QTest::newRow("trailing slash normalised first") << RedirectMap { { "/a", "/login" } } << "/a/"
                                                         << "/login";
        // The target is normalised to /login before the comparison, so it equals the current
        // location and does not count as a hop.
        QTest::newRow("redirect to itself is none") << RedirectMap { { "/login", "/login/" } } << "/login"
                                                    << "/login";
        QTest::newRow("five in a row are followed") << endless << "/r2"
                                                    << "/r7";
        QTest::newRow("the sixth is not") << endless << "/r0"
                                          << "/r5";
        // Five hops from /a go to /b, /a, /b, /a and /b, so the limit on hops is enough to end
        // this at /b.
        QTest::newRow("a cycle stops") << RedirectMap { { "/a", "/b" }, { "/b", "/a" } } << "/a"
                                       << "/b";
    }
    void redirects()
    {
        QFETCH(RedirectMap, rules);
        QFETCH(QString, start);
        QStringList seen;
        Redirect redirect = [&](const QString& path) -> std::optional<QString> {
            seen.append(path);
            // Asking contains() first matters: value() on a missing key would give an optional
            // holding an empty string, which is a target and not the absence of one.
            if (rules.contains(path))
                return rules.value(path);
            return std::nullopt;
        };
        PageLog log;
        // With no routes and no shell, whatever location the chain ends at gets the error page. A
        // single build of it therefore shows that the stops in between were not built.
        Router router(RouteTable { {}, std::nullopt, log.page("page") }, redirect, start);
        QTEST(router.location(), "end");
        QCOMPARE(log.builds.value(QStringLiteral("page")), 1); // only the final location is built
        // Checks each path the redirect was asked about, not just the result: no query, and no
        // slash at the end except for the root itself. For the start /a/ this means that /a was
        // asked.
        for (const QString& path : seen)
            QVERIFY2(!path.contains(QLatin1Char('?')) && (path == "/" || !path.endsWith(QLatin1Char('/'))),
                qPrintable(path));
    }

    void refreshRerunsTheRedirect()
    {
        // Captured by reference, so refresh() sees a changed value without a new redirect being
        // installed. The two rules exclude each other for either value, so a target is not sent
        // back at once.
        bool signedIn = false;
        Redirect redirect = [&](const QString& path) -> std::optional<QString> {
            if (!signedIn && path != QStringLiteral("/login"))
                return QStringLiteral("/login");
            if (signedIn && path == QStringLiteral("/login"))
                return QStringLiteral("/settings");
            return std::nullopt;
        };
        PageLog log;
        ShellLayoutLog shellLog;
        Router router(tableWithShell(log, shellLog), redirect, QStringLiteral("/settings"));
        QCOMPARE(router.location(), QStringLiteral("/login"));

        router.refresh(); // nothing changed: the page stays as it is
        QCOMPARE(log.builds.value(QStringLiteral("login")), 1);

        signedIn = true;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        signedIn = false;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
    }

    // The layout's entries name branches by key; a key the table does not give, or
    // none at all, finds no branch rather than the first keyless one.
    void shellBranchesAreFoundByTheirKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::newRow("home") << "home" << 3 << "/";
        QTest::newRow("offline") << "offline" << 1 << "/pinned";
        QTest::newRow("unknown") << "trash" << -1 << QString();
        QTest::newRow("empty key") << QString() << -1 << QString();
    }
    void shellBranchesAreFoundByTheirKey()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(QString, path);
        PageLog log;
        ShellLayoutLog shellLog;
        Router router(tableWithShell(log, shellLog), {}, QStringLiteral("/recent"));
        // The navigation exists because the start location /recent lies in the shell, whose layout
        // was built with it.
        ShellNavigation& nav = *shellLog.navigation;
        QCOMPARE(nav.branchIndexOfKey(key), index);
        // For the rows without a branch this passes -1, which must give an empty path instead of
        // reading outside the list.
        QCOMPARE(nav.branchPath(index), path);
        if (index >= 0)
            QCOMPARE(nav.branchKey(index), key);
    }

    void shellBranchesAreLazyAndKeepTheirState()
    {
        PageLog log;
        ShellLayoutLog shellLog;
        Router router(tableWithShell(log, shellLog), {}, QStringLiteral("/recent"));
        QCOMPARE(shellLog.builds, 1);
        QVERIFY(shellLog.navigation);
        ShellNavigation& nav = *shellLog.navigation;
        QCOMPARE(nav.currentIndex(), 0);
        QCOMPARE(nav.branchCount(), 4);
        QVERIFY(!nav.branchPage(1) && !nav.branchPage(3)); // not built before first visited
        QCOMPARE(log.builds.value(QStringLiteral("files")), 0);

        QSignalSpy switches(&nav, &ShellNavigation::currentIndexChanged);
        // The property marks this one widget. A page built anew would have the same name but lack
        // the mark, so finding 42 later proves that the instance was kept.
        QPointer<QWidget> recent = nav.branchPage(0);
        recent->setProperty("scroll", 42);
        // Switching by index goes through the router as well: the location becomes the path of
        // branch 3, which is the root.
        nav.goBranch(3);
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(nav.currentIndex(), 3);
        QCOMPARE(switches.count(), 1);
        QCOMPARE(shownPage(router), QStringLiteral("files"));

        // Only the query differs from the first visit. The location takes it over, but the
        // existing page is shown again and its builder does not run a second time. Flushing first
        // makes sure that the page was not waiting to be deleted.
        router.go(QStringLiteral("/recent?sort=name"));
        flushDeletes();
        QCOMPARE(nav.branchPage(0), recent.data());
        QCOMPARE(recent->property("scroll").toInt(), 42);
        QCOMPARE(log.builds.value(QStringLiteral("recent")), 1);
        QCOMPARE(log.builds.value(QStringLiteral("files")), 1);
        QCOMPARE(shellLog.builds, 1);
        QCOMPARE(router.location(), QStringLiteral("/recent?sort=name"));
    }

    void leavingTheShellDestroysIt()
    {
        PageLog log;
        ShellLayoutLog shellLog;
        Router router(tableWithShell(log, shellLog), {}, QStringLiteral("/pinned"));
        QPointer<QWidget> pinned = shellLog.navigation->branchPage(1);
        QPointer<QWidget> layout = shellLog.layout;

        router.go(QStringLiteral("/login"));
        // This must come before the flush, while the layout still exists. isVisibleTo() tells
        // whether it would be visible if the view were shown, so it works although the test opens
        // no window.
        QVERIFY(!layout->isVisibleTo(router.view())); // gone from sight at once
        flushDeletes();
        QVERIFY(!pinned);
        QVERIFY(!layout);
        QVERIFY(!shellLog.navigation);

        // The next visit starts from nothing.
        router.go(QStringLiteral("/pinned"));
        // Both counts reach 2 because the kept state of a branch lasts only as long as the shell:
        // leaving it for /login dropped the pages together with the layout.
        QCOMPARE(shellLog.builds, 2);
        QCOMPARE(log.builds.value(QStringLiteral("pinned")), 2);

        // Out of the shell by the error page too.
        router.go(QStringLiteral("/unknown"));
        flushDeletes();
        QVERIFY(!shellLog.navigation);
    }

    void shellWithoutLayoutShowsTheBranchStack()
    {
        PageLog log;
        RouteTable table;
        // The first member, the layout builder, is empty, so the router puts the branch stack
        // directly into its view. The keys are left out too, as navigating by path does not need
        // them.
        table.shell = ShellRoute { {}, { { "/", log.page("files") }, { "/recent", log.page("recent") } } };
        Router router(std::move(table), {}, QStringLiteral("/"));
        QCOMPARE(shownPage(router), QStringLiteral("files"));
        router.go(QStringLiteral("/recent"));
        QCOMPARE(shownPage(router), QStringLiteral("recent"));
    }

    void pagesMayNavigateFromTheirOwnSignals()
    {
        // A page that leaves from its own click handler and still touches itself after
        // go(): the old page must survive until the handler has returned.
        RouteTable table;
        table.routes = { { "/a",
                             [](const RouteMatch&) {
                                 auto* button = new QPushButton(QStringLiteral("a"));
                                 QObject::connect(button, &QPushButton::clicked, button, [button] {
                                     // The router is looked up from the button at the moment of
                                     // the click, when the button sits in the router's view. The
                                     // builder therefore needs no pointer to a router that does
                                     // not exist yet.
                                     Router::of(button)->go(QStringLiteral("/b"));
                                     button->setText(QStringLiteral("left"));
                                 });
                                 return button;
                             } },
            { "/b", [](const RouteMatch&) { return new QLabel; } },
            // A page that navigates while being built: the later request runs after it.
            { "/forward", [this](const RouteMatch&) {
                 // This call arrives in the middle of the navigation to /forward. It must not
                 // replace the page at once, since the builder has still to return its label; the
                 // request waits until /forward is in place.
                 m_router->go(QStringLiteral("/b"));
                 return new QLabel;
             } } };
        Router router(std::move(table), {}, QStringLiteral("/a"));
        // The builder of /forward reads this member, so it has to be set before that location is
        // visited. This is also why the router starts at /a: during construction the pointer is
        // still null.
        m_router = &router;
        QSignalSpy changes(&router, &Router::locationChanged);
        auto* button = qobject_cast<QPushButton*>(qobject_cast<QStackedWidget*>(router.view())->currentWidget());
        QVERIFY(button);
        // click() emits the signal directly, so the handler and its navigation have finished when
        // it returns. The button itself is deleted later, by the flush.
        button->click();
        QCOMPARE(router.location(), QStringLiteral("/b"));
        flushDeletes();

        router.go(QStringLiteral("/forward"));
        QCOMPARE(router.location(), QStringLiteral("/b"));
        QCOMPARE(changes.count(), 3); // /b, /forward, /b
        m_router = nullptr;
    }

    // A builder that throws, wherever it sits, is replaced by the failure view, which
    // gets the error; the router keeps serving other locations.
    void throwingBuildersShowTheFailureView_data()
    {
        QTest::addColumn<QString>("broken"); // the builder that throws
        QTest::addColumn<QString>("location");
        QTest::newRow("top-level page") << "settings"
                                        << "/settings";
        QTest::newRow("shell branch page") << "pinned"
                                           << "/pinned";
        QTest::newRow("shell layout") << "layout"
                                      << "/recent";
        QTest::newRow("error page") << "error"
                                    << "/nowhere";
    }
    void throwingBuildersShowTheFailureView()
    {
        QFETCH(QString, broken);
        QFETCH(QString, location);
        PageLog log;
        ShellLayoutLog shellLog;
        RouteTable table = tableWithShell(log, shellLog);
        // Replaces the builder if its name is the one to break. The parameter is generic because
        // page builders take a match and the layout builder takes the navigation; the variadic
        // lambda below fits both.
        const auto breakBuilder = [&broken](auto& builder, const QString& name) {
            if (name != broken)
                return;
            // The return type has to be spelled out: a body that only throws would be deduced as
            // void, which does not fit a builder that returns a widget.
            builder = [](auto&&...) -> QWidget* { throw std::runtime_error("page cassee"); };
        };
        for (Route& route : table.routes)
            breakBuilder(route.build, route.pattern.mid(1));
        // Names are derived from paths by cutting the slash, so /pinned gives "pinned". The root
        // gives an empty name, which no row uses, and the one path that differs from its page name
        // is mapped by hand.
        for (ShellBranch& branch : table.shell->branches)
            breakBuilder(branch.build, branch.path == "/shared-with-me" ? "shared" : branch.path.mid(1));
        breakBuilder(table.shell->buildLayout, QStringLiteral("layout"));
        breakBuilder(table.errorPage, QStringLiteral("error"));
        QStringList reported;
        table.failureView = [&reported](std::exception_ptr error) -> QWidget* {
            // An exception_ptr gives no access to its content, so the error is thrown again here
            // to read its text.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported.append(QString::fromUtf8(e.what()));
            }
            auto* view = new QLabel(QStringLiteral("failure"));
            view->setObjectName(QStringLiteral("failure"));
            return view;
        };
        // Starting at /login, outside the shell and intact in each row, keeps the failure out of
        // the constructor, so what is reported comes from the go() below.
        Router router(std::move(table), {}, QStringLiteral("/login"));

        router.go(location);

        QCOMPARE(router.location(), location);
        QCOMPARE(shownPage(router), QStringLiteral("failure"));
        // One entry shows that the failure view was built once and received the error of the
        // builder itself.
        QCOMPARE(reported, QStringList { QStringLiteral("page cassee") });
        router.go(QStringLiteral("/"));
        // The root lies in the shell. If its layout is the broken part, this visit fails as well;
        // in the other rows the branch is built normally, even beside the failed page of /pinned.
        QCOMPARE(shownPage(router), broken == "layout" ? QStringLiteral("failure") : QStringLiteral("files"));
        router.go(QStringLiteral("/login"));
        QCOMPARE(shownPage(router), QStringLiteral("login"));
    }

    void throwingBuilderWithoutFailureViewShowsAnEmptyPage()
    {
        RouteTable table;
        table.routes = { { "/a", [](const RouteMatch&) -> QWidget* { throw std::runtime_error("page cassee"); } },
            { "/b", [](const RouteMatch&) { return new QLabel(QStringLiteral("b")); } } };
        Router router(std::move(table), {}, QStringLiteral("/a"));
        QCOMPARE(router.location(), QStringLiteral("/a"));
        // The exception was thrown while the constructor ran and did not leave it. The stack still
        // has to hold some widget, as callers that read its current page would otherwise get null.
        QVERIFY(qobject_cast<QStackedWidget*>(router.view())->currentWidget());
        router.go(QStringLiteral("/b"));
        QCOMPARE(router.location(), QStringLiteral("/b"));
    }

    void embeddedViewGoesWithTheRouter()
    {
        QWidget window;
        QPointer<QWidget> view;
        {
            PageLog log;
            Router router(RouteTable { {}, std::nullopt, log.page("error") }, {}, QStringLiteral("/"));
            view = router.view();
            // The window is now the parent and lives longer than the block, so ownership by parent
            // alone would keep the view alive. The router has to delete it when it is destroyed.
            view->setParent(&window);
        }
        // Checked without a flush: the view must be gone as soon as the router's destructor has
        // finished. The deleted child also leaves the window's list, so the window does not delete
        // it again.
        QVERIFY(!view);
    }

private:
    // Set only by pagesMayNavigateFromTheirOwnSignals(), where a builder needs the router before
    // its page is in the view. It points to a local of that test and is cleared at its end.
    Router* m_router = nullptr;
};

KORVANE_TEST(RouterTest)
#include "router_test.moc"

/*
 * Runs the router that buildRouter() makes against a stub session and pages that are plain labels.
 * Whether the stub repository holds a user decides where bootstrap() leads: to the files with one,
 * to sign-in without. The tests then change the session through AuthCubit or the path through
 * go(), and compare the location with the widget really on show. Repository, session and router
 * are declared in that order because each is handed to the next, and so they are destroyed in
 * reverse.
 */
#include "app/router/build_router.h"
#include "app/router/router_error_page.h"
#include "app/view/friendly_error_widget.h"
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_button.h"
#include "router/router.h"
#include "services/auth/auth_repository.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <stdexcept>

using namespace korvane;

namespace {

// A session that restores `user` (none: signed out) and signs out without a service.
class StubSessionRepository : public AuthRepository {
public:
    std::optional<AuthUser> user;

    // Dereferences the user, so it may be called only when one is set. The tests here begin their
    // sessions with bootstrap() instead.
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return *user; }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override { co_return user; }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
};

// The name is copied into the returned builder, which runs long after this call has ended. Each
// run makes a new label, and its object name is what the tests recognise the page by.
PageBuilder labelPage(const QString& name)
{
    return [name](const RouteMatch&) -> QWidget* {
        auto* page = new QLabel(name);
        page->setObjectName(name);
        return page;
    };
}

// Splash, sign-in and settings stand outside the shell, the recent and files pages inside it, so
// going from "/" to "/settings" also leaves the shell. Paths missing from this table matter too:
// one test needs an unknown path, another adds "/activity" itself.
RouteTable trivialPages()
{
    RouteTable pages;
    pages.routes = { { "/splash", labelPage("splash") }, { "/login", labelPage("login") },
        { "/settings", labelPage("settings") } };
    pages.shell = ShellRoute { {}, { { "/recent", labelPage("recent") }, { "/", labelPage("files") } } };
    return pages;
}

// Finds the innermost page by going down through nested stacks until a widget is not a stack. The
// router's view must itself be a QStackedWidget, since that cast is not checked. An empty stack
// gives null, which callers pass through qobject_cast or would dereference.
QWidget* shownPage(const Router& router)
{
    QWidget* current = qobject_cast<QStackedWidget*>(router.view())->currentWidget();
    while (auto* stack = qobject_cast<QStackedWidget*>(current))
        current = stack->currentWidget();
    return current;
}

} // namespace

class AppRouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionChangesMoveThePage()
    {
        StubSessionRepository repository;
        repository.user = AuthUser { QStringLiteral("u1"), QStringLiteral("Jeanne"), QStringLiteral("j@x.fr") };
        AuthCubit session(repository);
        PendingInvitationToken pending;
        std::unique_ptr<Router> router = buildRouter(session, trivialPages(), pending);
        // Nothing has been restored yet, so the router waits on the splash page until bootstrap()
        // settles the session.
        QCOMPARE(router->location(), QStringLiteral("/splash"));

        test::runTask(session.bootstrap());
        // Read with no further wait: the router has to follow the session's state by the time the
        // task ends.
        QCOMPARE(router->location(), QStringLiteral("/"));
        QCOMPARE(shownPage(*router)->objectName(), QStringLiteral("files"));

        router->go(QStringLiteral("/settings"));
        QCOMPARE(router->location(), QStringLiteral("/settings"));

        // The page does nothing: the new session state alone brings sign-in.
        test::runTask(session.logout());
        QCOMPARE(router->location(), QStringLiteral("/login"));
        QCOMPARE(shownPage(*router)->objectName(), QStringLiteral("login"));
    }

    void unknownPathOffersTheWayHome()
    {
        // No user is set, so bootstrap() ends signed out.
        StubSessionRepository repository;
        AuthCubit session(repository);
        PendingInvitationToken pending;
        std::unique_ptr<Router> router = buildRouter(session, trivialPages(), pending);
        test::runTask(session.bootstrap());
        QCOMPARE(router->location(), QStringLiteral("/login"));

        // Public, so seen signed out, and known to no route.
        router->go(QStringLiteral("/share/a/b"));
        auto* page = qobject_cast<RouterErrorPage*>(shownPage(*router));
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>("errorPageTitle")->text(), QStringLiteral("Page introuvable"));
        QCOMPARE(page->findChild<QLabel*>("errorPageMessage")->text(),
            QStringLiteral("La page demandée n'existe pas ou n'est plus disponible."));
        // Signed out, the way home ends at sign-in, so the location after the click is "/login"
        // and not "/".
        auto* home = page->findChild<AppButton*>("homeButton");
        QCOMPARE(home->label(), QStringLiteral("Retour à l'accueil"));

        home->click();
        QCOMPARE(router->location(), QStringLiteral("/login"));
    }

    // A page that throws while it is built leaves the grey failure view in its place;
    // the error is reported and the rest of the application keeps working.
    void pageThatFailsToBuildShowsTheFailureView()
    {
        StubSessionRepository repository;
        repository.user = AuthUser { QStringLiteral("u1"), QStringLiteral("Jeanne"), QStringLiteral("j@x.fr") };
        AuthCubit session(repository);
        PendingInvitationToken pending;
        RouteTable pages = trivialPages();
        // The route is added before the table is moved into buildRouter(). The builder throws only
        // when it is run, on going to "/activity", so building the router and starting the session
        // are unaffected.
        pages.routes.push_back(
            { "/activity", [](const RouteMatch&) -> QWidget* { throw std::runtime_error("flux illisible"); } });
        std::unique_ptr<Router> router = buildRouter(session, std::move(pages), pending);
        test::runTask(session.bootstrap());
        // Has to come before go(), which sets off the message. It is also a check: Qt Test fails
        // the test if no critical message matching the pattern arrives.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("flux illisible")));

        router->go(QStringLiteral("/activity"));

        // The failed page keeps its location: the failure view takes the page's place and is not a
        // redirect.
        QCOMPARE(router->location(), QStringLiteral("/activity"));
        auto* failure = qobject_cast<FriendlyErrorWidget*>(shownPage(*router));
        QVERIFY(failure);
        const QList<QLabel*> labels = failure->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == QStringLiteral("Une erreur est survenue dans cette zone de l'écran.");
        }));
        // Going on to another page shows that the exception left the router in working order.
        router->go(QStringLiteral("/settings"));
        QCOMPARE(shownPage(*router)->objectName(), QStringLiteral("settings"));
    }
};

KORVANE_TEST(AppRouterTest)
#include "router_test.moc"

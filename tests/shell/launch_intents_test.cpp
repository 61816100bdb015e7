/*
 * Follows shell verbs on a file from the command line to what the user gets: a handler, a note, an
 * opened address, a dialog or the file itself. The first test sends arguments over a loopback
 * socket through the command handler, the intents and the chain to the dispatcher. The link tests
 * run ShellLinkActions against a fake HTTP service and read the requests it recorded. The
 * remaining ones push intents straight into ShellLaunchIntents and watch the presenter in a shell
 * window. Since the work is asynchronous, the tests go through runTask or waitUntil before they
 * compare.
 */
#include "core/common/clock.h"
#include "core/intents/shell_launch_intents.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/fake_desktop_window.h"
#include "desktop/forwarded_command_handler.h"
#include "desktop/single_instance.h"
#include "desktop/system_notifier.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/shell/application/shell_intent_chain.h"
#include "features/shell/application/shell_intent_dispatcher.h"
#include "features/shell/application/shell_link_actions.h"
#include "features/shell/presentation/shell_intent_presenter.h"
#include "features/shell/presentation/shell_popup_host.h"
#include "services/network/http_client.h"
#include "shell_fixture.h"
#include "support/fake_drive_tree.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace korvane;
using korvane::test::FakeResponse;
using korvane::test::FakeService;
using korvane::test::RecordedRequest;

// QTest carries column values through the meta-type system, so the enumeration is declared to it.
// The macro specialises a template of Qt's and must stand outside any named namespace.
Q_DECLARE_METATYPE(korvane::ShellAction)

namespace {

// The one path that the first test's resolver knows; other paths under kSyncFolder play files that
// are not synchronised yet.
const QString kSyncedPath = QStringLiteral("/home/jeanne/Korvane/Contrat.pdf");
const QString kSyncFolder = QStringLiteral("/home/jeanne/Korvane/");

// Members of extra are inserted after the id, so an extra named id would replace it. With no
// extra, the share says nothing about its state and counts as active.
QJsonObject shareJson(const QString& id, const QJsonObject& extra = {})
{
    QJsonObject share { { QStringLiteral("id"), id } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        share.insert(it.key(), it.value());
    return share;
}

} // namespace

namespace {

// A free coroutine rather than a capturing lambda: its parameters are copied into the coroutine
// frame, while captures would live in a lambda object that may be gone on resumption. It ends at
// once, so the dialog it plays closes as soon as it opens. The list must outlive the call.
QCoro::Task<> recordShareDialog(QList<ShellShareTarget>* shown, ShellShareTarget target)
{
    shown->append(target);
    co_return;
}

} // namespace

class LaunchIntentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A later launch forwards its command line to the running instance over the real
    // loopback channel; the root layout's chain runs it by the action's presentation.
    void eachIntentForwardedReachesItsHandler_data()
    {
        QTest::addColumn<ShellAction>("action");
        QTest::addColumn<QString>("route");
        // Rows are generated from kAllShellActions, so an action added there is tested without
        // touching this table. The expected text mirrors what the matching handler in the test
        // appends.
        for (const ShellAction action : kAllShellActions) {
            QString route;
            switch (presentation(action)) {
            case ShellActionPresentation::silent:
                // Synchronise-now is silent too but has its own handler and takes no target, so
                // its route carries no flag.
                route = action == ShellAction::syncNow ? QStringLiteral("sync")
                                                       : QStringLiteral("silent ") + shellActionFlag(action);
                break;
            case ShellActionPresentation::fullApp:
                route = QStringLiteral("app Contrat.pdf");
                break;
            case ShellActionPresentation::popup:
                route = QStringLiteral("popup ") + shellActionFlag(action);
                break;
            }
            QTest::newRow(qPrintable(shellActionFlag(action))) << action << route;
        }
    }
    void eachIntentForwardedReachesItsHandler()
    {
        QFETCH(ShellAction, action);
        QFETCH(QString, route);
        // Port 0 lets the system choose a free port, so that parallel runs do not collide;
        // serverPort() gives the number to forward to.
        std::unique_ptr<QTcpServer> server = SingleInstance::tryBind(0);
        QVERIFY(server);
        test::FakeDesktopWindow desktop;
        DesktopWindowController window(desktop);
        SystemNotifier notifier(std::vector<std::unique_ptr<NotificationSink>> {});
        ShellLaunchIntents intents;
        ForwardedCommandHandler handler(window, intents, notifier);
        // The handler is captured by reference and runs when a command arrives, so it must live as
        // long as arguments can come in.
        SingleInstance::listen(server.get(), [&handler](const QStringList& args) { handler.handle(args); });

        QStringList routes;
        ShellIntentHandlers handlers {
            .mounted = [] { return true; },
            .syncNow = [&routes]() -> QCoro::Task<> {
                // The outer lambda is a plain function, so the route is recorded during the call.
                // Only the inner lambda is a coroutine, and it captures nothing, so no captured
                // reference has to survive a suspension. The handlers below that return a task
                // follow the same pattern.
                routes.append(QStringLiteral("sync"));
                return []() -> QCoro::Task<> { co_return; }();
            },
            .resolve = [](const QString& path) -> std::optional<ShellShareTarget> {
                // An empty optional means that the path has no item on the service, which the
                // dispatcher answers with kNotSynced.
                if (path != kSyncedPath)
                    return std::nullopt;
                return ShellShareTarget { QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("Contrat.pdf") };
            },
            .runSilent = [&routes](ShellAction a, ShellShareTarget) -> QCoro::Task<> {
                routes.append(QStringLiteral("silent ") + shellActionFlag(a));
                return []() -> QCoro::Task<> { co_return; }();
            },
            .openInApp = [&routes](ShellShareTarget target) -> QCoro::Task<> {
                routes.append(QStringLiteral("app ") + target.name);
                return []() -> QCoro::Task<> { co_return; }();
            },
            .runPopup = [&routes](ShellAction a, ShellShareTarget) -> QCoro::Task<> {
                routes.append(QStringLiteral("popup ") + shellActionFlag(a));
                return []() -> QCoro::Task<> { co_return; }();
            },
            .notify = [&routes](const QString&, const QString& body) { routes.append(body); },
        };
        // The handlers are copied into the lambda, but the copies still refer to routes, which
        // must outlive the chain; being declared earlier, it is destroyed later.
        ShellIntentChain chain([handlers](ShellLaunchIntent intent) {
            return ShellIntentDispatcher::process(handlers, std::move(intent));
        });
        chain.attach(intents);

        // runTask only finishes the sending side; the receiving side handles the command in its
        // own time, hence the wait before comparing.
        QVERIFY(test::runTask(SingleInstance::forward({ shellActionFlag(action), kSyncedPath }, server->serverPort())));
        QVERIFY(test::waitUntil([&] { return !routes.isEmpty(); }));
        QCOMPARE(routes, QStringList { route });

        // A path in the folder but not synchronised yet is told, except for synchronise-now.
        routes.clear();
        QVERIFY(test::runTask(SingleInstance::forward(
            { shellActionFlag(action), kSyncFolder + QStringLiteral("nouveau.txt") }, server->serverPort())));
        QVERIFY(test::waitUntil([&] { return !routes.isEmpty(); }));
        // Only the first entry is compared here, unlike the whole-list comparisons before and
        // after. The notify handler drops the title, so the body alone shows up in routes.
        QCOMPARE(routes.first(),
            action == ShellAction::syncNow ? QStringLiteral("sync") : ShellIntentDispatcher::kNotSynced);

        // A path outside the folder is refused by every verb but synchronise-now, which
        // does not look at it.
        routes.clear();
        QVERIFY(test::runTask(SingleInstance::forward(
            { shellActionFlag(action), QStringLiteral("/tmp/ailleurs.txt") }, server->serverPort())));
        QVERIFY(test::waitUntil([&] { return !routes.isEmpty(); }));
        QCOMPARE(routes,
            QStringList { action == ShellAction::syncNow ? QStringLiteral("sync") : ShellIntentDispatcher::kNotSynced });
    }

    // Revoking everything reports success only when nothing stayed shared: a link that
    // is already gone is fine, a link that could not be revoked is a failure.
    void removeSharesReportsWhatReallyHappened_data()
    {
        QTest::addColumn<int>("linkStatus");
        QTest::addColumn<int>("shareStatus");
        QTest::addColumn<bool>("succeeded");
        // Status 204 is answered with an empty response, other values with an error. A 404 for the
        // link counts as nothing to revoke, while 500 and 403 mean that the link may still be
        // open.
        QTest::newRow("all revoked") << 204 << 204 << true;
        QTest::newRow("no public link") << 404 << 204 << true;
        QTest::newRow("link revoke fails") << 500 << 204 << false;
        QTest::newRow("link revoke forbidden") << 403 << 204 << false;
        QTest::newRow("share revoke fails") << 204 << 500 << false;
    }
    void removeSharesReportsWhatReallyHappened()
    {
        QFETCH(int, linkStatus);
        QFETCH(int, shareStatus);
        QFETCH(bool, succeeded);
        FakeService service;
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ShareRemoteDatasource shares(client);
        PublicLinkRemoteDatasource links(client);
        // 1'800'000'000 seconds is 2027-01-15 08:00 UTC, after the dates used in s3 and s4, so
        // both are over by this clock.
        ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
        QStringList notes;
        ShellLinkActions actions(
            links, shares, PublicLinkUrl(QStringLiteral("https://share.example.com"), {}), clock,
            [&notes](const QString&, const QString& body) { notes.append(body); }, [](const QString&) {},
            [](const QString&) { return true; });
        // One active share and three that are not, each for a different reason: the flag, a
        // revocation, a past expiry. Only s1 may be deleted.
        const QJsonArray list {
            shareJson(QStringLiteral("s1")), shareJson(QStringLiteral("s2"), { { QStringLiteral("active"), false } }),
            shareJson(
                QStringLiteral("s3"), { { QStringLiteral("revokedAt"), QStringLiteral("2026-01-01T00:00:00Z") } }),
            shareJson(QStringLiteral("s4"), { { QStringLiteral("expiresAt"), QStringLiteral("2020-01-01T00:00:00Z") } })
        };
        service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/shares"),
            FakeResponse::json(200, QJsonObject { { QStringLiteral("data"), list } }));
        service.on("DELETE", QStringLiteral("/api/v1/drives/d1/items/i1/shares/:s"),
            shareStatus == 204 ? FakeResponse::noContent() : FakeResponse::error(shareStatus, QStringLiteral("x")));
        service.on("DELETE", QStringLiteral("/api/v1/drives/d1/items/i1/public-link"),
            linkStatus == 204 ? FakeResponse::noContent() : FakeResponse::error(linkStatus, QStringLiteral("x")));

        test::runTask(
            actions.removeShares({ QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("Contrat.pdf") }));
        // Exactly one note is expected, whether the outcome is success or failure.
        QCOMPARE(notes,
            QStringList { succeeded ? ShellLinkActions::removedText(QStringLiteral("Contrat.pdf"))
                                    : ShellLinkActions::removeFailedText(QStringLiteral("Contrat.pdf")) });
        // This holds for every row: a failing link does not keep s1 from being revoked, and a 500
        // on s1 is not tried again.
        const QList<RecordedRequest> revoked
            = service.requestsTo("DELETE", QStringLiteral("/api/v1/drives/d1/items/i1/shares/:s"));
        QCOMPARE(revoked.size(), 1); // only the active share
        QCOMPARE(revoked.first().params.value(QStringLiteral("s")), QStringLiteral("s1"));
    }

    // Opening in the browser never makes a public link nobody asked for.
    // "Ouvrir dans le navigateur" gets or makes the link as "Copier le lien" does: an
    // item without one gets one with the service's defaults, then its address opens.
    void openInBrowserMakesTheLinkItHasNot()
    {
        FakeService service;
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ShareRemoteDatasource shares(client);
        PublicLinkRemoteDatasource links(client);
        ManualClock clock;
        QStringList notes;
        QStringList opened;
        ShellLinkActions actions(
            links, shares, PublicLinkUrl(QStringLiteral("https://share.example.com"), {}), clock,
            [&notes](const QString&, const QString& body) { notes.append(body); }, [](const QString&) {},
            [&opened](const QString& url) {
                opened.append(url);
                return true;
            });
        const ShellShareTarget target { QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("Plan.pdf") };
        // 404 here means the item has no link yet, which leads to the POST; its 201 answer brings
        // the new token.
        service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/public-link"),
            FakeResponse::error(404, QStringLiteral("none")));
        service.on("POST", QStringLiteral("/api/v1/drives/d1/items/i1/public-link"),
            FakeResponse::data(QJsonObject { { QStringLiteral("token"), QStringLiteral("t/1") } }, 201));
        test::runTask(actions.openInBrowser(target));
        QVERIFY(notes.isEmpty());
        QCOMPARE(service.requestsTo("POST", QStringLiteral("/api/v1/drives/d1/items/i1/public-link")).size(), 1);
        // The token "t/1" holds a slash, which must be encoded as %2F, or the token would split
        // into two path segments.
        QCOMPARE(opened, QStringList { QStringLiteral("https://share.example.com/share/t%2F1") });
    }

    // A link that expired or was revoked is neither copied, nor opened, nor replaced by
    // an open one: the owner is told to save it again.
    void inactiveLinksAreNeverGivenOut_data()
    {
        // copy chooses between copying and opening; member is the JSON key that receives the past
        // date, so one answer template serves both kinds of inactive link.
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("member");
        QTest::newRow("copy expired") << true << "expiresAt";
        QTest::newRow("copy revoked") << true << "revokedAt";
        QTest::newRow("open expired") << false << "expiresAt";
    }
    void inactiveLinksAreNeverGivenOut()
    {
        QFETCH(bool, copy);
        QFETCH(QString, member);
        FakeService service;
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ShareRemoteDatasource shares(client);
        PublicLinkRemoteDatasource links(client);
        // One hour after the date put in the link, so the link with expiresAt is over at 08:00.
        ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC));
        QStringList notes;
        // Receives both copied texts and opened addresses, so one emptiness check covers both
        // verbs.
        QStringList given;
        ShellLinkActions actions(
            links, shares, PublicLinkUrl(QStringLiteral("https://share.example.com"), {}), clock,
            [&notes](const QString&, const QString& body) { notes.append(body); },
            [&given](const QString& text) { given.append(text); },
            [&given](const QString& url) {
                given.append(url);
                return true;
            });
        const ShellShareTarget target { QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("Plan.pdf") };
        service.on("GET", QStringLiteral("/api/v1/drives/d1/items/i1/public-link"),
            FakeResponse::data(QJsonObject { { QStringLiteral("token"), QStringLiteral("t1") },
                { QStringLiteral("requiresPassword"), true }, { member, QStringLiteral("2026-06-01T07:00:00Z") } }));
        // The conditional operator evaluates one branch only, so a single task is created and run.
        test::runTask(copy ? actions.copyPublicLink(target) : actions.openInBrowser(target));
        QCOMPARE(notes, QStringList { ShellLinkActions::inactiveLinkText(QStringLiteral("Plan.pdf")) });
        QVERIFY(given.isEmpty());
        // The absence of a POST proves that the inactive link was not replaced by a new one.
        QVERIFY(service.requestsTo("POST", QStringLiteral("/api/v1/drives/d1/items/i1/public-link")).isEmpty());
    }

    // The verbs of the share dialog open it in the pop-up on the item; those of the link
    // open it at the link's password or expiry.
    void shareVerbsOpenTheShareDialog_data()
    {
        QTest::addColumn<int>("action");
        // The opened column names which of the three recording lists must receive the target.
        QTest::addColumn<QString>("opened");
        QTest::newRow("--share") << int(ShellAction::share) << "dialog";
        QTest::newRow("--send-to-user") << int(ShellAction::sendToUser) << "dialog";
        QTest::newRow("--show-shares") << int(ShellAction::showShares) << "dialog";
        QTest::newRow("--manage-permissions") << int(ShellAction::managePermissions) << "dialog";
        QTest::newRow("--password-link") << int(ShellAction::passwordLink) << "password";
        QTest::newRow("--expiry-link") << int(ShellAction::expiryLink) << "expiry";
    }
    void shareVerbsOpenTheShareDialog()
    {
        QFETCH(int, action);
        QFETCH(QString, opened);
        test::ShellFixture f;
        QVERIFY(f.start());
        RootScaffold& scaffold = f.show(1200);
        FilesBrowserBloc& browser = *f.page.files->bloc;
        ShellLaunchIntents intents;
        QList<ShellShareTarget> dialog;
        QList<ShellShareTarget> password;
        QList<ShellShareTarget> expiry;
        test::FakeDesktopWindow desktop;
        DesktopWindowController window(desktop);
        auto* presenter = new ShellIntentPresenter(scaffold,
            ShellIntentDependencies {
                .intents = intents,
                .resolve = [](const QString&) -> std::optional<ShellShareTarget> {
                    // Resolves whatever path it gets to the same item, so what is tested is the
                    // choice of dialog and not the lookup.
                    return ShellShareTarget { QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("Contrat.pdf") };
                },
                .window = &window,
                .showShareDialog = [&dialog](QWidget*, ShellShareTarget target) { return recordShareDialog(&dialog, target); },
                .showLinkPassword
                = [&password](QWidget*, ShellShareTarget target) { return recordShareDialog(&password, target); },
                .showLinkExpiry = [&expiry](QWidget*, ShellShareTarget target) { return recordShareDialog(&expiry, target); },
            });
        QList<ShellAction> popups;
        // Connected before the push so that the pop-up's appearance cannot be missed; the action
        // is read while the host exists, since it is gone later.
        connect(presenter, &ShellIntentPresenter::popupShown, this,
            [&popups](ShellPopupHost* host) { popups.append(host->action()); });
        QVERIFY(presenter->supports(ShellAction(action)));
        QVERIFY(intents.push({ ShellAction(action), QStringLiteral("/home/jeanne/Korvane/Contrat.pdf") }));
        // Binds to the one list that the row expects; the sum compared below proves that the other
        // two stayed empty.
        QList<ShellShareTarget>& shown = opened == QLatin1String("dialog") ? dialog
            : opened == QLatin1String("password")                          ? password
                                                                           : expiry;
        QVERIFY(test::waitUntil([&] { return shown.size() == 1; }));
        QCOMPARE(shown.first(), (ShellShareTarget { "d1", "i1", "Contrat.pdf" }));
        QCOMPARE(dialog.size() + password.size() + expiry.size(), 1);
        QCOMPARE(popups, QList<ShellAction> { ShellAction(action) });
        // The pop-up window is the application's own again once the dialog has closed,
        // and the next intent, which waited for that, runs.
        QVERIFY(test::waitUntil([&] { return !window.isCompactPopup(); }));
        // A host left among the window's children would mean that the pop-up was not taken down.
        QVERIFY(!scaffold.window()->findChild<ShellPopupHost*>());
        QVERIFY(intents.push({ ShellAction::share, QStringLiteral("/home/jeanne/Korvane/Contrat.pdf") }));
        // The second intent is a plain share and goes to the dialog list in every row: it becomes
        // the second entry there for the dialog rows and the first for the password and expiry
        // rows.
        QVERIFY(test::waitUntil([&] { return dialog.size() == (opened == QLatin1String("dialog") ? 2 : 1); }));
        QVERIFY(test::waitUntil([&] { return !window.isCompactPopup(); }));
    }

    // "Ouvrir dans Korvane" on a folder brings the files on screen as they are, the
    // browser on its own folder and drive, and says so; an item that cannot be fetched
    // is told.
    void openInAppShowsTheFilesAsTheyAre_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder of another drive") << true << QStringLiteral("« Intentions » ouvert dans Korvane.");
        QTest::newRow("an item the service does not give") << false << ShellIntentPresenter::kOpenInAppFailed;
    }
    void openInAppShowsTheFilesAsTheyAre()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        test::ShellFixture f;
        QVERIFY(f.start());
        const QString folderId = f.page.tree->addFolder(f.page.tree->rootId(), QStringLiteral("Intentions"));
        RootScaffold& scaffold = f.show(1200);
        f.page.selectDrive();
        FilesBrowserBloc& browser = *f.page.files->bloc;
        QVERIFY(test::waitUntil([&] { return browser.is<FilesBrowserLoaded>(); }));
        // Starting from trash makes the outcome visible: success must bring home to the front,
        // failure must leave trash selected.
        scaffold.selectSidebarEntry(QStringLiteral("trash"));
        // The item as another drive's: the service answers for it under that drive.
        QJsonObject folder = f.page.tree->item(folderId);
        folder.insert(QStringLiteral("driveId"), QStringLiteral("d-other"));
        f.page.files->service.on("GET", QStringLiteral("/api/v1/drives/d-other/items/") + folderId,
            reachable ? FakeResponse::data(folder) : FakeResponse::error(404, QStringLiteral("Introuvable")));
        ShellLaunchIntents intents;
        new ShellIntentPresenter(scaffold,
            ShellIntentDependencies {
                .intents = intents,
                .resolve = [folderId](const QString&) -> std::optional<ShellShareTarget> {
                    return ShellShareTarget { QStringLiteral("d-other"), folderId, QStringLiteral("Intentions") };
                },
                .syncNow = []() -> QCoro::Task<> { return []() -> QCoro::Task<> { co_return; }(); },
                .files = f.page.files->files.get(),
            });
        QVERIFY(intents.push({ ShellAction::openInApp, QStringLiteral("/home/jeanne/Korvane/Intentions") }));
        // The presenter reports its outcome as a toast among the active ones, so the message of
        // the row marks the end of the work.
        QVERIFY(test::waitUntil([&] {
            for (ToastView* toast : KorvaToast::of(scaffold.window())->active()) {
                if (toast->spec().message == message)
                    return true;
            }
            return false;
        }));
        QCOMPARE(scaffold.selectedKey(), reachable ? QStringLiteral("home") : QStringLiteral("trash"));
        // Nothing signals that a navigation did not happen, so the test gives a late one 200 ms to
        // show itself before checking that folder and drive are unchanged.
        QTest::qWait(200);
        // The result is a null pointer when the browser is in another state, which QVERIFY catches
        // before the pointer is used.
        const auto* loaded = browser.as<FilesBrowserLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->current.id, f.page.tree->rootId());
        // The folder belongs to d-other, yet the active drive must still be d1.
        QCOMPARE(f.page.drives.cubit->as<ActiveDriveLoaded>()->drive.id, QStringLiteral("d1"));
    }

    // "Ouvrir dans Korvane" on a file opens the file itself in the application.
    void openInAppOpensAFileInTheViewers()
    {
        test::ShellFixture f;
        QVERIFY(f.start());
        const QString fileId = f.page.tree->addFile(
            f.page.tree->rootId(), QStringLiteral("Devis.pdf"), QStringLiteral("application/pdf"), 2048);
        RootScaffold& scaffold = f.show(1200);
        f.page.selectDrive();
        FilesBrowserBloc& browser = *f.page.files->bloc;
        // Loading is finished first, so that the intent acts on a settled browser.
        QVERIFY(test::waitUntil([&] { return browser.is<FilesBrowserLoaded>(); }));
        ShellLaunchIntents intents;
        // Filled by openFile, which stands in for the viewers: the item is copied into the list,
        // so it can be examined after the call.
        QList<DriveItem> opened;
        new ShellIntentPresenter(scaffold,
            ShellIntentDependencies {
                .intents = intents,
                .resolve = [fileId](const QString&) -> std::optional<ShellShareTarget> {
                    return ShellShareTarget { QStringLiteral("d1"), fileId, QStringLiteral("Devis.pdf") };
                },
                .syncNow = []() -> QCoro::Task<> { return []() -> QCoro::Task<> { co_return; }(); },
                .files = f.page.files->files.get(),
                .openFile = [&opened](QWidget*, const DriveItem& item) { opened.append(item); },
            });
        QVERIFY(intents.push({ ShellAction::openInApp, QStringLiteral("/home/jeanne/Korvane/Devis.pdf") }));
        QVERIFY(test::waitUntil([&] { return !opened.isEmpty(); }));
        QCOMPARE(opened.first().id, fileId);
        // The target built by resolve is given a drive, an id and a name but no MIME type, so this
        // value shows that the full item was obtained before opening.
        QCOMPARE(opened.first().mimeType, std::optional<QString>(QStringLiteral("application/pdf")));
    }
};

KORVANE_TEST(LaunchIntentsTest)
#include "launch_intents_test.moc"

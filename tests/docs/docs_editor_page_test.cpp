/*
 * Runs the editor page against a fake TLS service, fake editor windows and a recording browser
 * hook, and reads the outcome from named child widgets, recorded windows and recorded requests. A
 * test starts a PageFixture, sets the answer for file f1, opens the page, then waits for the ready
 * or error panel, since the session arrives asynchronously. The last two tests go through
 * openDocsEditorResolvingLevel, which looks up the user's right before a page exists. Pages are
 * held in a QPointer where the test watches them delete themselves.
 */
#include "docs_fixture.h"

#include "core/common/clock.h"
#include "design_system/controls/app_button.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/presentation/docs_editor_entry.h"
#include "features/docs/presentation/docs_editor_page.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "services/network/http_client.h"
#include "support/fake_docs_sessions.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Its host is the domain that start() passes to allowedDocsEditorDomains, so the two have to
// change together.
const QString kEditorUrl = QStringLiteral("https://docs.example.org/editor");
// The drive is fixed to d1, the driveId that officeFile() sets; only the item id is a placeholder.
const QString kResolved = QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved");

// The default id f1 is the key under which serveSession() stores its answer, and the name
// reappears in the titles the tests compare.
DriveItem officeFile(const QString& id = QStringLiteral("f1"))
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = QStringLiteral("Budget 2027.xlsx");
    item.kind = ItemKind::File;
    item.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    return item;
}

// The page over the fake service, with editor windows the test closes.
struct PageFixture {
    FakeService service { FakeService::Tls };
    FakeDocsSessions sessions;
    FakeEditorWindows windows;
    ManualClock clock;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DocsRemoteDatasource> remote;
    std::unique_ptr<PermissionCacheService> permissions;
    QList<QString> refreshedDrives;
    QList<QUrl> browserUrls;
    // Being the last member, the window is destroyed first. A page still inside it therefore goes
    // before the datasource, the client and the fake windows that services() lent it, and before
    // the lists its callbacks append to.
    QWidget window;

    // Has to succeed before services() is used: on failure the client and permission cache stay
    // null, and makeItemPermission dereferences both. The client is built before the datasource,
    // which takes it by reference.
    bool start()
    {
        if (!service.start())
            return false;
        sessions.serve(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<DocsRemoteDatasource>(*client, allowedDocsEditorDomains("docs.example.org"));
        permissions = std::make_unique<PermissionCacheService>(clock);
        window.resize(900, 640);
        // shows() relies on isVisible(), which is false for a child while its top-level window is
        // hidden, so without this the waits for a panel would time out.
        window.show();
        return true;
    }

    // The result borrows from the fixture: raw pointers to the datasource and windows, and lambdas
    // capturing this. The fixture must stay in place and outlive the page.
    DocsEditorServices services()
    {
        return DocsEditorServices {
            .sessions = remote.get(),
            .windows = &windows,
            .rail = nullptr,
            .openInBrowser =
                [this](const QUrl& url) {
                    browserUrls.append(url);
                    // Tells the launch that the browser did open; the URL is just recorded, and
                    // nothing fetches it.
                    return true;
                },
            .refreshDrive = [this](const QString& driveId) { refreshedDrives.append(driveId); },
            .makeItemPermission =
                [this] { return std::make_unique<ItemPermissionCubit>(*client, *permissions, clock); },
        };
    }

    // With failureStatus 0 the session is served; another value, such as 403 or 503, becomes the
    // error answered. A second call replaces the entry for f1, which is how retryAfterAFailure()
    // turns a failure into a success.
    void serveSession(const QString& engine, int failureStatus = 0)
    {
        sessions.files.insert(
            QStringLiteral("f1"), { FakeDocsSessions::session(kEditorUrl, engine), false, failureStatus });
    }
};

// A missing label gives an empty string, so a comparison with the expected text fails instead of
// dereferencing null.
QString textOf(QWidget* page, const char* name)
{
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// A widget that does not exist counts as not shown, which lets waitUntil() poll for a panel the
// page has yet to create.
bool shows(QWidget* page, const char* name)
{
    auto* widget = page->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

// A failed QVERIFY2 marks the test as failed but by default returns from this helper, not from the
// calling test.
void click(QWidget* page, const char* name)
{
    auto* button = page->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The editor page as the user meets it: the session's states, the editor's window or the
// browser, reopening, leaving, and the level chosen from the user's right.
class DocsEditorPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The editor opens in its window as soon as the session is there; the page says so,
    // reopens it on demand, and its closing refreshes the drive once.
    void opensInAWindowAndReopens()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"));
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::edit);
        QCOMPARE(page->geometry(), f.window.rect());
        QCOMPARE(textOf(page, "docsEditorTitle"), QStringLiteral("Edition : Budget 2027.xlsx"));
        // Checked before waitUntil() lets events run, while the session has yet to arrive.
        QVERIFY(shows(page, "docsEditorLoading"));

        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        QCOMPARE(f.windows.windows.size(), size_t(1));
        QCOMPARE(f.windows.windows.at(0)->title, QStringLiteral("Korvane — Budget 2027.xlsx"));
        // The window is given the local launch page, not kEditorUrl: for this engine the token is
        // posted to the editor by a form on that page.
        QCOMPARE(f.windows.windows.at(0)->url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(textOf(page, "docsEditorEngine"), QStringLiteral("Editeur OnlyOffice"));
        QVERIFY(textOf(page, "docsEditorWhere").startsWith(QStringLiteral("L'editeur est ouvert dans une fenetre dediee.")));

        click(page, "docsEditorReopen");
        QCOMPARE(f.windows.windows.size(), size_t(2));
        // The newer window closes first and brings the refresh; closing the older one must add
        // none. Comparing the whole list checks both the drive and the count.
        FakeEditorWindows::userCloses(f.windows.windows.at(1));
        FakeEditorWindows::userCloses(f.windows.windows.at(0));
        QCOMPARE(f.refreshedDrives, QStringList { QStringLiteral("d1") });
        QVERIFY(textOf(page, "docsEditorWhere").startsWith(QStringLiteral("L'editeur s'est ouvert dans votre navigateur.")));
        QVERIFY(f.browserUrls.isEmpty());
    }

    // An unsupported launcher sends the editor to the browser instead of a window, and the view
    // level changes the title from "Edition" to "Consultation".
    void browserWithoutAWebView()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.windows.supported = false;
        f.serveSession(QStringLiteral("COLLABORA"));
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::view);
        QCOMPARE(textOf(page, "docsEditorTitle"), QStringLiteral("Consultation : Budget 2027.xlsx"));
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        QCOMPARE(f.browserUrls.size(), 1);
        // The browser gets the loopback page, which sends it on with the token.
        QCOMPARE(f.browserUrls.at(0).host(), QStringLiteral("127.0.0.1"));
        // Collabora takes its token as a query parameter, so an address without a query shows that
        // the token was not handed over with it.
        QVERIFY(!f.browserUrls.at(0).hasQuery());
        QCOMPARE(textOf(page, "docsEditorEngine"), QStringLiteral("Editeur Collabora"));
        QVERIFY(textOf(page, "docsEditorWhere").startsWith(QStringLiteral("L'editeur s'est ouvert dans votre navigateur.")));
    }

    // A refusal shows the editor's wording under the failure's title, with no editor
    // launched.
    void refusalShowsTheEditorsWording()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"), 403);
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::edit);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorError"); }));
        QCOMPARE(textOf(page, "docsEditorErrorDetail"),
            QStringLiteral("Vous n'avez pas le droit d'ouvrir ce document à ce niveau. Demandez au propriétaire un "
                           "accès en modification."));
        QVERIFY(f.windows.windows.empty());
        QVERIFY(f.browserUrls.isEmpty());
    }

    // The 503 leaves the page open on its error panel, and its button asks for the session again,
    // this time getting one.
    void retryAfterAFailure()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"), 503);
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::edit);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorError"); }));
        QVERIFY(f.windows.windows.empty());

        f.serveSession(QStringLiteral("ONLYOFFICE"));
        QList<QAbstractButton*> buttons = page->findChild<QWidget*>(QStringLiteral("docsEditorError"))
                                              ->findChildren<QAbstractButton*>();
        // The button is found through its panel, not by name; requiring exactly one makes at(0)
        // the retry button for certain.
        QCOMPARE(buttons.size(), 1);
        QTest::mouseClick(buttons.at(0), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        // One window in total: the failed attempt left none behind.
        QCOMPARE(f.windows.windows.size(), size_t(1));
    }

    // "Retour" closes the page, its editor window and its launch page, with no refresh
    // for the window it closed itself.
    void leavingClosesEverything()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"));
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::edit);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        const QUrl launchPage = f.windows.windows.at(0)->url;
        QSignalSpy closed(page.data(), &DocsEditorPage::closed);
        click(page, "docsEditorLeave");
        // The signal comes during the click itself, whereas the page's deletion comes later and
        // has to be waited for.
        QCOMPARE(closed.size(), 1);
        QVERIFY(waitUntil([&] { return page.isNull(); }));
        // Closing through the handle still runs the window's onEnded callback, so the empty
        // refresh list below shows that the page ignores closings it caused.
        QVERIFY(!f.windows.windows.at(0)->open);
        QVERIFY(f.refreshedDrives.isEmpty());

        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(launchPage)));
        QVERIFY(waitUntil([&] { return reply->isFinished(); }));
        // Refusal means the port no longer listens. A server still running would have answered
        // over HTTP, even if with a 404.
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
    }

    // The keys of a way back leave the page as its back arrow does.
    void backKeysLeave_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("escape") << "escape";
        QTest::newRow("alt+left") << "alt+left";
        QTest::newRow("mouse") << "mouse";
    }
    void backKeysLeave()
    {
        QFETCH(QString, key);
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"));
        QPointer<DocsEditorPage> page
            = DocsEditorPage::open(&f.window, f.services(), officeFile(), DocsAccessLevel::edit);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        QSignalSpy closed(page.data(), &DocsEditorPage::closed);
        // The event goes to whatever child lies at the centre, about (449, 319) in a 900 by 640
        // page, as it would for a user. The page must thus react to input aimed at its children;
        // it is the target itself when no child is there.
        QWidget* at = page->childAt(page->rect().center());
        if (key == QLatin1String("escape"))
            QTest::keyClick(at ? at : page.data(), Qt::Key_Escape);
        else if (key == QLatin1String("alt+left"))
            QTest::keyClick(at ? at : page.data(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(at ? at : page.data(), Qt::BackButton);
        QCOMPARE(closed.size(), 1);
        QVERIFY(waitUntil([&] { return page.isNull(); }));
    }

    // COMMENT is not enough to edit and MANAGE includes editing. When the lookup fails the page
    // still opens, at the lesser level, VIEW.
    void levelFromTheUsersRight_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("level");
        QTest::newRow("comment") << 200 << "COMMENT" << "VIEW";
        QTest::newRow("edit") << 200 << "EDIT" << "EDIT";
        QTest::newRow("manage") << 200 << "MANAGE" << "EDIT";
        QTest::newRow("lookup failed") << 503 << "" << "VIEW";
    }

    void levelFromTheUsersRight()
    {
        QFETCH(int, status);
        QFETCH(QString, right);
        QFETCH(QString, level);
        PageFixture f;
        QVERIFY(f.start());
        f.serveSession(QStringLiteral("ONLYOFFICE"));
        // The right is used for status 200 alone, so the 503 row leaves it empty.
        f.service.on("GET", kResolved,
            status == 200 ? FakeResponse::data(QJsonObject { { "effectivePermission", right } })
                          : FakeResponse::error(status, QStringLiteral("indisponible")));
        runTask(openDocsEditorResolvingLevel(&f.window, f.services(), officeFile()));
        // The task hands back no page, so it is looked up among the window's children.
        auto* page = f.window.findChild<DocsEditorPage*>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return shows(page, "docsEditorReady"); }));
        const QList<RecordedRequest> sent = f.service.requestsTo("POST", "/api/v1/files/:id/docs/session");
        QCOMPARE(sent.size(), 1);
        // The level is read from the request the service received: for MANAGE the query must carry
        // level=EDIT.
        QCOMPARE(sent.at(0).queryItem(QStringLiteral("level")), level);
        page->leave();
    }

    // The user may leave the place that asked for the editor while the right is still being looked
    // up. The 50 ms delay keeps that lookup pending across the deletion.
    void nothingOpensOnceTheContextIsGone()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.service.on("GET", kResolved, FakeResponse::data(QJsonObject { { "effectivePermission", "EDIT" } }).withDelay(50));
        auto* context = new QWidget(&f.window);
        // A QCoro task starts at once and runs to its first suspension, so the deletion below
        // happens in the middle of the opening.
        QCoro::Task<> opening = openDocsEditorResolvingLevel(context, f.services(), officeFile());
        delete context;
        runTask(std::move(opening));
        // The search covers the whole window, the deleted context's parent, so a page opened there
        // instead would be found too.
        QVERIFY(!f.window.findChild<DocsEditorPage*>());
        QVERIFY(f.service.requestsTo("POST", "/api/v1/files/:id/docs/session").isEmpty());
    }
};

// The .moc include that follows is required because a Q_OBJECT class is defined in a .cpp file.
KORVANE_TEST(DocsEditorPageTest)
#include "docs_editor_page_test.moc"

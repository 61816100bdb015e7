#include "drives_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class ActiveDriveCubitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

    void servePersonal()
    {
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"),
            FakeResponse::data(driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL"))));
    }
    QString loadedId() const
    {
        const auto* loaded = f->cubit->as<ActiveDriveLoaded>();
        return loaded ? loaded->drive.id : QString();
    }
    void remember(const QString& id) { f->preferences.setString(QStringLiteral("korvane.last_drive_id"), id); }
    void serveOrgDrive(const QString& id, const QString& orgId)
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/") + id, FakeResponse::data(orgDriveJson(id, orgId)));
    }
    void serveSwitch(const QString& token)
    {
        const QJsonObject answer { { QStringLiteral("access_token"), token }, { QStringLiteral("expires_in"), 600 } };
        f->service.on("*", QStringLiteral("/api/v1/me/active-workspace"), FakeResponse::json(200, answer));
    }
    // Context of the file browser in the previous drive: a cached permission and a history.
    void fillBrowserContext()
    {
        f->permissionCache.put(
            QStringLiteral("item-1"), ItemPermissionLoaded { SharePermission::edit, {}, f->clock.nowUtc() });
        f->history.push(QStringLiteral("folder-1"));
    }
    bool browserContextKept() const
    {
        return f->permissionCache.get(QStringLiteral("item-1")).has_value() && !f->history.state().entries.isEmpty();
    }
    std::optional<QString> storedAccessToken() const
    {
        return f->secureStore->value(SecureTokenStorage::accessTokenKey);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void bootstrapRestoresRememberedDrive()
    {
        remember(QStringLiteral("o1"));
        servePersonal();
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            FakeResponse::data(driveJson(QStringLiteral("o1"), QStringLiteral("ORGANIZATION"))));
        QSignalSpy changes(f->cubit.get(), &StateHolderBase::stateChanged);
        QVERIFY(f->cubit->is<ActiveDriveInitial>());
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(changes.count(), 2); // loading, loaded
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/me/drive")).size(), 0);
    }

    void bootstrapWithoutRememberedDriveLoadsPersonal()
    {
        servePersonal();
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("p1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("p1")));
    }

    void goneRememberedDriveIsReplacedByPersonal()
    {
        remember(QStringLiteral("old"));
        servePersonal();
        f->service.on("GET", QStringLiteral("/api/v1/drives/old"), FakeResponse::error(404, QStringLiteral("absent")));
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("p1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("p1")));
    }

    // An offline start or a server error must not make the user lose the drive they
    // were working in: the remembered id stays and the error is shown.
    void otherFailuresKeepRememberedDrive_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::newRow("network failure") << true << 0 << int(FailureKind::Network);
        QTest::newRow("server error") << false << 503 << int(FailureKind::Server);
    }
    void otherFailuresKeepRememberedDrive()
    {
        QFETCH(bool, drop);
        QFETCH(int, status);
        QFETCH(int, kind);
        remember(QStringLiteral("o1"));
        servePersonal();
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            drop ? FakeResponse::dropConnection() : FakeResponse::error(status, QStringLiteral("down")));
        runTask(f->cubit->bootstrap());
        const auto* error = f->cubit->as<ActiveDriveError>();
        QVERIFY(error);
        QCOMPARE(int(error->failure.kind()), kind);
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/me/drive")).size(), 0);
    }

    void selectRemembersOnlyReadableDrives()
    {
        remember(QStringLiteral("p1"));
        f->service.on("GET", QStringLiteral("/api/v1/drives/o1"),
            FakeResponse::data(driveJson(QStringLiteral("o1"), QStringLiteral("ORGANIZATION"))));
        f->service.on("GET", QStringLiteral("/api/v1/drives/bad"),
            FakeResponse::raw(200, R"({"data":{"name":"x"}})", "application/json"));
        f->service.on("GET", QStringLiteral("/api/v1/drives/no"), FakeResponse::error(403, QStringLiteral("no")));

        runTask(f->cubit->select(QStringLiteral("o1")));
        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));

        runTask(f->cubit->select(QStringLiteral("no")));
        QCOMPARE(f->cubit->as<ActiveDriveError>()->failure.kind(), FailureKind::Forbidden);
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));

        // A malformed answer becomes an UnknownFailure carrying the error's text.
        runTask(f->cubit->select(QStringLiteral("bad")));
        const auto* error = f->cubit->as<ActiveDriveError>();
        QVERIFY(error);
        QCOMPARE(error->failure.kind(), FailureKind::Unknown);
        QVERIFY(error->failure.message().contains(QStringLiteral("id")));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
    }

    void resetForgetsThenBootstrapLoadsPersonal()
    {
        remember(QStringLiteral("o1"));
        servePersonal();
        f->cubit->reset();
        QVERIFY(f->cubit->is<ActiveDriveMissing>());
        QCOMPARE(f->remembered(), std::nullopt);
        runTask(f->cubit->bootstrap());
        QCOMPARE(loadedId(), QStringLiteral("p1"));
        QCOMPARE(f->service.requestsTo("GET", QStringLiteral("/api/v1/drives/:id")).size(), 0);
    }

    void personalDriveFailureIsPublished()
    {
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::error(500, QStringLiteral("boom")));
        runTask(f->cubit->loadPersonalDrive());
        QVERIFY(f->cubit->is<ActiveDriveError>());
        QCOMPARE(f->remembered(), std::nullopt);
    }

    // Resuming the remembered drive aligns the token but keeps what the browser knew.
    void bootstrapFromRememberedDriveAlignsAndKeepsBrowserContext()
    {
        remember(QStringLiteral("o1"));
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        serveSwitch(QStringLiteral("org-token"));
        f->signIn(std::nullopt);
        fillBrowserContext();

        runTask(f->cubit->bootstrap());

        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->service.requestsTo("POST", QStringLiteral("/api/v1/me/active-workspace")).size(), 1);
        QCOMPARE(storedAccessToken(), std::optional<QString>(QStringLiteral("org-token")));
        QVERIFY(browserContextKept());
    }

    // A selection, a personal-drive load and a reset each leave the old drive's
    // permissions and history behind; the two loads also align the token.
    void changingDriveDropsBrowserContext_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("switchMethod"); // empty: no switch request
        QTest::newRow("select organization drive") << "select"
                                                   << "POST";
        QTest::newRow("load personal drive") << "personal"
                                             << "DELETE";
        QTest::newRow("reset") << "reset"
                               << "";
    }
    void changingDriveDropsBrowserContext()
    {
        QFETCH(QString, action);
        QFETCH(QString, switchMethod);
        servePersonal();
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        serveSwitch(QStringLiteral("new-token"));
        f->signIn(QStringLiteral("org-2"));
        fillBrowserContext();

        if (action == QLatin1String("select"))
            runTask(f->cubit->select(QStringLiteral("o1")));
        else if (action == QLatin1String("personal"))
            runTask(f->cubit->loadPersonalDrive());
        else
            f->cubit->reset();

        QVERIFY(!f->permissionCache.get(QStringLiteral("item-1")));
        QCOMPARE(f->history.state(), NavigationHistoryState {});
        if (switchMethod.isEmpty()) {
            QVERIFY(f->cubit->is<ActiveDriveMissing>());
            QCOMPARE(f->switchRequests(), 0);
            return;
        }
        QVERIFY(f->cubit->is<ActiveDriveLoaded>());
        QCOMPARE(f->switchRequests(), 1);
        QCOMPARE(QString::fromLatin1(f->service.lastRequest().method), switchMethod);
        QCOMPARE(storedAccessToken(), std::optional<QString>(QStringLiteral("new-token")));
    }

    void failedSelectionKeepsBrowserContext()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/no"), FakeResponse::error(403, QStringLiteral("no")));
        fillBrowserContext();
        runTask(f->cubit->select(QStringLiteral("no")));
        QVERIFY(f->cubit->is<ActiveDriveError>());
        QVERIFY(browserContextKept());
        QCOMPARE(f->switchRequests(), 0);
    }

    void failedAlignmentDoesNotFailSelection()
    {
        serveOrgDrive(QStringLiteral("o1"), QStringLiteral("org-1"));
        f->service.on(
            "POST", QStringLiteral("/api/v1/me/active-workspace"), FakeResponse::error(503, QStringLiteral("down")));
        f->signIn(std::nullopt);
        const std::optional<QString> before = storedAccessToken();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Bascule de workspace non appliquee")));

        runTask(f->cubit->select(QStringLiteral("o1")));

        QCOMPARE(loadedId(), QStringLiteral("o1"));
        QCOMPARE(f->remembered(), std::optional<QString>(QStringLiteral("o1")));
        QCOMPARE(storedAccessToken(), before);
    }
};

KORVANE_TEST(ActiveDriveCubitTest)
#include "active_drive_cubit_test.moc"

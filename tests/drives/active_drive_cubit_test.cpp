#include "drives_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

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
        f->service.on("GET", QStringLiteral("/api/v1/drives/bad"), FakeResponse::raw(200, R"({"data":{"name":"x"}})", "application/json"));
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
};

KORVANE_TEST(ActiveDriveCubitTest)
#include "active_drive_cubit_test.moc"

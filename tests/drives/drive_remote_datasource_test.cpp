/*
 * Runs the drive repository against a loopback service and checks how answers become Drive values
 * or exceptions. A test registers a canned answer for a path, runs the repository call to its end
 * with runTask, then inspects the result. Qt Test calls init() and cleanup() around every test
 * row, so each row gets a new fixture and no registered answer carries over. Functions ending in
 * _data fill the table of rows for the test of the same name.
 */
#include "core/common/json_reader.h"
#include "drives_fixture.h"
#include "services/network/invalid_response_error.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class DriveRemoteDatasourceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DrivesFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DrivesFixture>();
        // When this check fails, Qt Test skips the test function, so the tests can use the
        // fixture's pointers without testing them for null.
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // Wire types map exactly; non-object entries are skipped; service order is kept.
    void listsAndMapsDrives()
    {
        QJsonObject org = driveJson(QStringLiteral("o1"), QStringLiteral("ORGANIZATION"));
        org.insert(QStringLiteral("organizationId"), QStringLiteral("t1"));
        // With nothing but an id, this entry shows the fallback for every other field checked
        // below, such as the name "Drive" and a quota of 0.
        const QJsonObject bare { { QStringLiteral("id"), QStringLiteral("x") } };
        // Two of the six entries, 7 and the text "x", are not objects. The four left come out as
        // p1, o1, w and x at indexes 0 to 3.
        f->service.on("GET", QStringLiteral("/api/v1/drives"),
            FakeResponse::data(QJsonArray { driveJson(QStringLiteral("p1"), QStringLiteral("PERSONAL")), 7, org,
                driveJson(QStringLiteral("w"), QStringLiteral("personal")), bare, QStringLiteral("x") }));
        const QList<Drive> drives = runTask(f->repository->listMyDrives());
        QCOMPARE(drives.size(), 4);
        QCOMPARE(drives[0].id, QStringLiteral("p1"));
        QCOMPARE(drives[0].type, DriveType::personal);
        QCOMPARE(drives[0].quotaBytes, 1000);
        QCOMPARE(drives[0].rootItemId, std::optional<QString>(QStringLiteral("root-p1")));
        QCOMPARE(drives[0].organizationId, std::nullopt);
        // driveJson gives 250 bytes used out of 1000, hence 0.25.
        QCOMPARE(drives[0].usageRatio(), 0.25);
        QCOMPARE(drives[1].type, DriveType::organization);
        QCOMPARE(drives[1].organizationId, std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(drives[2].type, DriveType::unknown); // comparison is exact
        QCOMPARE(drives[3].name, QStringLiteral("Drive"));
        QCOMPARE(drives[3].type, DriveType::unknown);
        QCOMPARE(drives[3].ownerUserId, QString());
        QCOMPARE(drives[3].quotaBytes, 0);
        // A quota of 0 has to give a ratio of 0.0, not the result of dividing by zero.
        QCOMPARE(drives[3].usageRatio(), 0.0);
    }

    // Only the envelope with its list is a list of drives: anything else must not tell
    // the user there are none.
    void listWithoutDataListIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("empty body") << QByteArray() << QByteArray("application/json");
        QTest::newRow("data is an object") << QByteArray(R"({"data":{"id":"a"}})") << QByteArray("application/json");
        QTest::newRow("bare list") << QByteArray(R"([{"id":"a"}])") << QByteArray("application/json");
        QTest::newRow("captive portal page")
            << QByteArray("<html><body>Wi-Fi</body></html>") << QByteArray("text/html");
        // The closing bracket and brace are missing, so the first drive is complete but the
        // document is not valid JSON.
        QTest::newRow("cut short") << QByteArray(R"({"data":[{"id":"a"})") << QByteArray("application/json");
    }
    void listWithoutDataListIsAnError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        f->service.on("GET", QStringLiteral("/api/v1/drives"), FakeResponse::raw(200, body, contentType));
        // The type is left as wide as std::exception because the rows fail in different ways; what
        // matters here is that no list is returned.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(f->repository->listMyDrives()));
    }

    void singleDriveUnwrapsAndEncodesId()
    {
        f->service.on("GET", QStringLiteral("/api/v1/drives/:id"),
            FakeResponse::data(driveJson(QStringLiteral("a/b"), QStringLiteral("ORGANIZATION"))));
        // Sent unescaped, the slash would split the id into two path segments and the request
        // would not fit the one-segment route above.
        const Drive drive = runTask(f->repository->getDrive(QStringLiteral("a/b")));
        QCOMPARE(drive.id, QStringLiteral("a/b"));
        // One segment: the ":id" capture holds the whole id.
        QCOMPARE(f->service.lastRequest().params.value(QStringLiteral("id")), QStringLiteral("a/b"));

        // A body that is the drive itself (no envelope) reads the same.
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"),
            FakeResponse::json(200, driveJson(QStringLiteral("me"), QStringLiteral("PERSONAL"))));
        QCOMPARE(runTask(f->repository->getMyDrive()).type, DriveType::personal);
    }

    void malformedAnswersAreNotFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Selects the expected exception: InvalidResponseError for an empty body, JsonFormatError
        // for a body that parses but has a missing or mistyped field.
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty body") << QByteArray() << true;
        QTest::newRow("no id") << QByteArray(R"({"data":{"name":"x"}})") << false;
        QTest::newRow("name not text") << QByteArray(R"({"data":{"id":"a","name":3}})") << false;
        QTest::newRow("quota not number") << QByteArray(R"({"data":{"id":"a","quotaBytes":"9"}})") << false;
    }
    void malformedAnswersAreNotFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, empty);
        f->service.on("GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::raw(200, body, "application/json"));
        try {
            runTask(f->repository->getMyDrive());
            // Reached when the call returns a drive, which is wrong for every row.
            QFAIL("no error");
        } catch (const Failure&) {
            QFAIL("a Failure");
        } catch (const InvalidResponseError& error) {
            QVERIFY(empty);
            QCOMPARE(QByteArray(error.what()), QByteArray("Reponse vide"));
        } catch (const json::JsonFormatError&) {
            QVERIFY(!empty);
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would not be linked in.
KORVANE_TEST(DriveRemoteDatasourceTest)
#include "drive_remote_datasource_test.moc"

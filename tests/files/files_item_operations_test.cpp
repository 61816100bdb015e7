/*
 * Tests the data source calls that act on several items at once and the one that resolves a
 * permalink, checking the requests sent and how the answers are read. Each slot gets a fresh
 * fixture from init(), registers answers on the fake service, runs the returned task with runTask
 * and compares the result or the exception. The batch answers are table-driven:
 * batchAnswers_data() fills the rows and batchAnswers() runs once for each of them.
 */
#include "core/common/json_reader.h"
#include "files_fixture.h"
#include "services/network/invalid_response_error.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class FilesItemOperationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so routes and
    // recorded requests do not carry over from one row to the next.
    void init()
    {
        f = std::make_unique<FilesFixture>();
        QVERIFY(f->start());
    }

    void batchOperationsSendIds()
    {
        f->service.on("POST", "/api/v1/drives/d1/items:batchDelete",
            FakeResponse::data(QJsonObject {
                { "deleted", QJsonArray { "a" } }, { "failed", QJsonArray { QJsonObject { { "id", "b" } } } } }));
        f->service.on("POST", "/api/v1/drives/d1/items:batchMove", FakeResponse::json(200, QJsonObject {}));
        const BatchDeleteResult deleted = runTask(f->remote->batchDelete("d1", { "a", "b" }));
        QCOMPARE(deleted.deleted, QStringList { "a" });
        QCOMPARE(deleted.failed.size(), 1);
        // The refusal of b was sent without an errorCode, so the reader has to fill in this
        // default.
        QCOMPARE(deleted.failed.first().errorCode, QStringLiteral("INTERNAL_ERROR"));
        // Read before batchMove runs, because that call then becomes the last request.
        QCOMPARE(f->service.lastRequest().jsonObject(), (QJsonObject { { "ids", QJsonArray { "a", "b" } } }));
        runTask(f->remote->batchMove("d1", { "c" }, "target"));
        QCOMPARE(f->service.lastRequest().jsonObject(),
            (QJsonObject { { "ids", QJsonArray { "c" } }, { "targetParentId", "target" } }));
    }

    // How each batch answer reads: the ids done (deletions) and the refusals as
    // "id|code|message", or "error" when the call must fail. An answer without a body did
    // the whole batch; "data" is the payload only when it is an object.
    void batchAnswers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body"); // empty: no body at all
        QTest::addColumn<QString>("read");
        const QString error = QStringLiteral("error");
        // These rows hold for all three operations. The rows after the loop belong to one
        // operation, since the answers are not read alike: a refusal without an id makes a delete
        // fail but not a move.
        for (const QString& operation : { QStringLiteral("delete"), QStringLiteral("move"), QStringLiteral("copy") }) {
            const QByteArray name = operation.toUtf8();
            QTest::addRow("%s, no body", name.constData()) << operation << QByteArray() << "";
            QTest::addRow("%s, empty object", name.constData()) << operation << QByteArray("{}") << "";
            QTest::addRow("%s, a list", name.constData()) << operation << QByteArray("[]") << error;
            // The missing code becomes INTERNAL_ERROR and the missing message stays empty, hence
            // the bar at the end.
            QTest::addRow("%s, refusal without code", name.constData())
                << operation << QByteArray(R"({"data":{"failed":[{"id":"b"}]}})") << "b|INTERNAL_ERROR|";
            QTest::addRow("%s, failed not a list", name.constData()) << operation << QByteArray(R"({"failed":{}})") << error;
            QTest::addRow("%s, refusal not an object", name.constData()) << operation << QByteArray(R"({"failed":["b"]})") << error;
            QTest::addRow("%s, id not a text", name.constData()) << operation << QByteArray(R"({"failed":[{"id":7}]})") << error;
        }
        // The deleted ids come first, then the refusals, joined by spaces: deleted ["a"] and the
        // refusal of b give "a b|LOCKED|verrou".
        QTest::newRow("delete, wrapped") << "delete"
                                         << QByteArray(R"({"data":{"deleted":["a"],"failed":[{"id":"b","errorCode":"LOCKED","message":"verrou"}]}})")
                                         << "a b|LOCKED|verrou";
        QTest::newRow("delete, at the top") << "delete"
                                            << QByteArray(R"({"deleted":["a"],"failed":[{"id":"b","errorCode":"LOCKED","message":"verrou"}]})")
                                            << "a b|LOCKED|verrou";
        // A null data is not a payload, so the deleted list beside it is read instead.
        QTest::newRow("delete, data not an object")
            << "delete" << QByteArray(R"({"data":null,"deleted":["a"]})") << "a";
        QTest::newRow("delete, refusal without id") << "delete" << QByteArray(R"({"failed":[{"errorCode":"X"}]})") << error;
        QTest::newRow("delete, an id not a text") << "delete" << QByteArray(R"({"deleted":["a",1]})") << error;
        // The absent id reads as an empty text, which leaves the bar at the start.
        QTest::newRow("move, refusal without id")
            << "move" << QByteArray(R"({"failed":[{"errorCode":"LOCKED"}]})") << "|LOCKED|";
        QTest::newRow("copy, refusal with a null id")
            << "copy" << QByteArray(R"({"data":{"failed":[{"id":null,"message":"non"}]}})") << "|INTERNAL_ERROR|non";
        // Nothing is expected here because batchAnswers() describes only the refusals of a move.
        // The row shows that the entries 3 and "x", which are not objects, do not make the call
        // fail.
        QTest::newRow("move, items done are read")
            << "move" << QByteArray(R"({"data":{"succeeded":[{"id":"c","name":"c.txt"},3,"x"],"failed":[]}})") << "";
        QTest::newRow("copy, succeeded not a list") << "copy" << QByteArray(R"({"succeeded":"c"})") << error;
        // Unlike the bare 3 and "x" above, an entry that is an object must have a text as its id.
        QTest::newRow("move, an item done of the wrong shape")
            << "move" << QByteArray(R"({"succeeded":[{"id":5}]})") << error;
    }
    void batchAnswers()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        const QString route = operation == QLatin1String("delete") ? QStringLiteral("/api/v1/drives/d1/items:batchDelete")
            : operation == QLatin1String("move")                   ? QStringLiteral("/api/v1/drives/d1/items:batchMove")
                                                                   : QStringLiteral("/api/v1/drives/d1/items:batchCopy");
        // An empty column means an answer without content, which is a different case from the
        // two-byte body {}.
        f->service.on("POST", route,
            body.isEmpty() ? FakeResponse::noContent() : FakeResponse::raw(200, body, "application/json"));
        const auto describe = [](const QList<BatchDeleteFailure>& failed) {
            QStringList parts;
            for (const BatchDeleteFailure& refusal : failed)
                parts << refusal.id + '|' + refusal.errorCode + '|' + refusal.message;
            return parts;
        };
        QStringList parts;
        // Only JsonFormatError is turned into "error". Another exception is not caught here, so a
        // row expecting "error" cannot pass because of an unrelated failure.
        try {
            if (operation == QLatin1String("delete")) {
                const BatchDeleteResult result = runTask(f->remote->batchDelete("d1", { "a", "b" }));
                parts = result.deleted + describe(result.failed);
            } else if (operation == QLatin1String("move")) {
                parts = describe(runTask(f->remote->batchMove("d1", { "a", "b" }, "target")).failed);
            } else {
                parts = describe(runTask(f->remote->batchCopy("d1", { "a", "b" }, "target")).failed);
            }
        } catch (const json::JsonFormatError&) {
            parts = QStringList { QStringLiteral("error") };
        }
        QCOMPARE(parts.join(' '), read);
    }

    // The redirect names the item; it is read, not followed.
    void permalinkReadsTheRedirect()
    {
        f->service.on("GET", "/f/:token",
            FakeResponse::withStatus(302).withHeader("Location", "https://app.example/w/drives/d7/items/i9/view?x=1"));
        // The ids are the segments after "drives" and "items", here d7 and i9; the /w prefix, the
        // /view suffix and the query must not disturb the reading.
        const PermalinkTarget target = runTask(f->remote->resolvePermalink("tok"));
        QCOMPARE(target, (PermalinkTarget { "d7", "i9" }));
        QCOMPARE(f->service.requests().size(), 1);
        QCOMPARE(f->service.lastRequest().rawPath, QByteArray("/f/tok"));
    }

    void permalinkFailures()
    {
        // This path has "files" where "items" is expected, so no target can be read from it. The
        // error message quotes the location as received.
        f->service.on("GET", "/f/plain", FakeResponse::withStatus(302).withHeader("Location", "/drives/d7/files/i9"));
        try {
            runTask(f->remote->resolvePermalink("plain"));
            QFAIL("an unreadable location was accepted");
        } catch (const InvalidResponseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Location de permalien illisible : /drives/d7/files/i9"));
        }
        // A 200 carries no redirect to read, so it counts as a failure of the service. No route is
        // registered for /f/unknown, and that call must end in NotFoundFailure.
        f->service.on("GET", "/f/ok", FakeResponse::json(200, QJsonObject {}));
        QVERIFY_THROWS_EXCEPTION(ServerFailure, runTask(f->remote->resolvePermalink("ok")));
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(f->remote->resolvePermalink("unknown")));
    }
};

// The .moc include below is needed because Q_OBJECT stands in a .cpp file, and it has to follow
// the class definition.
KORVANE_TEST(FilesItemOperationsTest)
#include "files_item_operations_test.moc"

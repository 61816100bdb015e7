/*
 * Checks how a JSON body becomes a DeltaPage, what a remote datasource puts in its request URLs,
 * and how server errors reach the caller. The page tests are table driven and call
 * DeltaPage::fromData directly, with no server. The two request tests start a ServerSyncFixture of
 * their own, drive its datasource and then look at the recorded requests or the caught failure.
 * The last test feeds hand-made failures to DeltaSyncService::isCursorExpired.
 */
#include "core/common/json_reader.h"
#include "features/sync/data/delta_page.h"
#include "server_sync_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Lets a DeltaPage be a column type for addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stay at global scope with the type name fully qualified.
Q_DECLARE_METATYPE(korvane::DeltaPage)

namespace {

// The result is always an object: text that fails to parse, or whose top level is a list, gives an
// empty one. A typo in a row's JSON therefore shows up as a missing cursor, not as a parse error.
QJsonValue parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

DeltaPage emptyPage(qint64 cursor, bool hasMore = false)
{
    return DeltaPage { {}, cursor, hasMore };
}

} // namespace

// The page format of the delta and snapshot endpoints, and the requests that ask for them.
class DeltaWireTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before readsPages() and then runs that slot once per row, so the column
    // names and types here must match its QFETCH lines.
    void readsPages_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<DeltaPage>("expected");
        QTest::newRow("envelope") << parsed(R"({"data": {"nextCursor": 7, "changes": [], "hasMore": false}})")
                                  << emptyPage(7);
        QTest::newRow("no envelope") << parsed(R"({"nextCursor": 9, "hasMore": true, "totalAvailable": 3})")
                                     << emptyPage(9, true);
        // "data" counts as an envelope when it is an object. Here it is a list, so the cursor 4 is
        // read from beside it, and the absent hasMore falls back to false.
        QTest::newRow("data is a list") << parsed(R"({"data": [1], "nextCursor": 4})") << emptyPage(4);
        QTest::newRow("fraction truncated") << parsed(R"({"nextCursor": 12.9, "changes": null})") << emptyPage(12);
        DeltaChangeDto defaults;
        DeltaChangeDto full { 42, QStringLiteral("ITEM_TRASHED"), QStringLiteral("i1"),
            QJsonObject { { "name", "a" } } };
        // Five entries go in and three come out, in order: "x" and 3 are dropped, {} gives the
        // defaults, the complete entry gives sequence 42, and the entry of nulls gives the
        // defaults again. A null field thus reads like an absent one.
        QTest::newRow("non-objects skipped, defaults") << parsed(R"({"nextCursor": 1, "changes": ["x", 3, {},
                 {"sequenceNumber": 42, "changeType": "ITEM_TRASHED", "itemId": "i1", "payload": {"name": "a"}},
                 {"sequenceNumber": null, "changeType": null, "itemId": null, "payload": null}]})")
                                                       << DeltaPage { { defaults, full, defaults }, 1, false };
    }
    void readsPages()
    {
        QFETCH(QJsonValue, body);
        QFETCH(DeltaPage, expected);
        QCOMPARE(DeltaPage::fromData(body), expected);
    }

    // Nothing of a page that does not read is applied, so every fault refuses the whole page.
    void refusesPages_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message");
        const QString missing = DeltaPage::kMissingCursorMessage;
        QTest::newRow("no body") << QJsonValue() << missing;
        QTest::newRow("cursor missing") << parsed(R"({"data": {"changes": []}})") << missing;
        QTest::newRow("cursor as text") << parsed(R"({"nextCursor": "12"})") << missing;
        QTest::newRow("cursor null") << parsed(R"({"nextCursor": null})") << missing;
        // From here on the rows expect just the name of the faulty field, which must appear
        // somewhere in the error message.
        QTest::newRow("changes not a list") << parsed(R"({"nextCursor": 1, "changes": {}})") << QString("changes");
        QTest::newRow("hasMore as text") << parsed(R"({"nextCursor": 1, "hasMore": "true"})") << QString("hasMore");
        QTest::newRow("totalAvailable as text")
            << parsed(R"({"nextCursor": 1, "totalAvailable": "3"})") << QString("totalAvailable");
        QTest::newRow("sequence as text")
            << parsed(R"({"nextCursor": 1, "changes": [{"sequenceNumber": "3"}]})") << QString("sequenceNumber");
        QTest::newRow("type as number") << parsed(R"({"nextCursor": 1, "changes": [{"changeType": 3}]})")
                                        << QString("changeType");
        QTest::newRow("item id as number")
            << parsed(R"({"nextCursor": 1, "changes": [{"itemId": 3}]})") << QString("itemId");
        QTest::newRow("payload as list") << parsed(R"({"nextCursor": 1, "changes": [{"payload": []}]})")
                                         << QString("payload");
    }
    void refusesPages()
    {
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        // Only JsonFormatError is caught, so another exception type leaves the slot and fails the
        // test as well. QFAIL covers the case where nothing is thrown.
        try {
            DeltaPage::fromData(body);
            QFAIL("the page was read");
        } catch (const json::JsonFormatError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // The first snapshot request carries no cursor, and later ones repeat the cursor that the
    // first page returned. Two puts make that cursor 2, hence "cursor=2" in the second query.
    void snapshotPagesShareTheFirstCursor()
    {
        ServerSyncFixture f;
        QVERIFY(f.start());
        f.journal.put(QStringLiteral("a"), { { "name", "a" } });
        f.journal.put(QStringLiteral("b"), { { "name", "b" } });
        const DeltaPage first = runTask(f.remote->getSnapshot(f.kDrive, 0, std::nullopt));
        // Page 3 lies beyond the two stored items, which does not matter because the returned page
        // is ignored and just the query is compared.
        runTask(f.remote->getSnapshot(f.kDrive, 3, first.nextCursor));
        const QList<RecordedRequest> requests = f.service.requestsTo("GET", f.journal.snapshotPath());
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].query.toString(), QStringLiteral("page=0&size=100"));
        QCOMPARE(requests[1].query.toString(), QStringLiteral("page=3&size=100&cursor=2"));

        runTask(f.remote->pullDelta(f.kDrive, 1));
        QCOMPARE(f.service.lastRequest().query.toString(), QStringLiteral("cursor=1&max_items=500"));
        QCOMPARE(f.service.lastRequest().path, QStringLiteral("/api/v1/drives/d1/delta"));
    }

    // Cursor 1 is below the limit of 5, so the pull must throw a Failure that keeps both its kind
    // and the server's code. The ".." drive id must throw a ValidationFailure: in a path such as
    // /api/v1/drives/../delta it would climb out of the drives segment.
    void errorsArriveAsFailures()
    {
        ServerSyncFixture f;
        QVERIFY(f.start());
        f.journal.expireCursorsBelow(5);
        try {
            runTask(f.remote->pullDelta(f.kDrive, 1));
            QFAIL("an expired cursor was accepted");
        } catch (const Failure& failure) {
            QCOMPARE(failure.kind(), FailureKind::Gone);
            QCOMPARE(failure.code(), std::optional<QString>(QStringLiteral("CURSOR_EXPIRED")));
            QVERIFY(DeltaSyncService::isCursorExpired(failure));
        }
        // The drive id stays one path segment.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->pullDelta(QStringLiteral(".."), 0)));
    }

    // Both the kind and the code decide. Validation and conflict failures with the code count as
    // expiry, auth and forbidden ones do not even with it, and a gone failure with another code
    // does not either.
    void cursorExpiryCountsOnlyForCodedKinds()
    {
        const QString code = QStringLiteral("CURSOR_EXPIRED");
        QVERIFY(DeltaSyncService::isCursorExpired(ValidationFailure(QStringLiteral("x"), code)));
        QVERIFY(DeltaSyncService::isCursorExpired(ConflictFailure(QStringLiteral("x"), code)));
        QVERIFY(!DeltaSyncService::isCursorExpired(AuthFailure(QStringLiteral("x"), code)));
        QVERIFY(!DeltaSyncService::isCursorExpired(ForbiddenFailure(QStringLiteral("x"), code)));
        QVERIFY(!DeltaSyncService::isCursorExpired(GoneFailure(QStringLiteral("x"), QStringLiteral("OTHER"))));
    }
};

// The moc include below must follow the class, since a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same unit.
KORVANE_TEST(DeltaWireTest)
#include "delta_wire_test.moc"

/*
 * Checks both sides of the exchange between the remote share source and a fake service: the paths,
 * queries, bodies and headers sent, and what is made of the answers. Each test starts its own
 * fixture, so idempotency keys count from key-1 again. runTask blocks until a call is done, then
 * gives its value or throws its failure. The requests are read afterwards from the fake service's
 * record. Several bodies are compared byte for byte, so the order of their fields matters too.
 */
#include "sharing_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Numbers the shares from the given start, so that pages do not repeat an id: two from 4 are s4
// and s5. Without that, a listing that dropped duplicates would give other totals.
QJsonArray manyShares(int count, int from = 0)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(userShare(QStringLiteral("s%1").arg(from + i), QStringLiteral("u%1").arg(from + i), "N"));
    return list;
}

// The page count announced is independent of the items, which lets a test announce more pages than
// it fills.
FakeResponse pageWithTotal(const QJsonArray& items, int page, int totalPages)
{
    return FakeResponse::json(200,
        QJsonObject { { "data", items }, { "pagination", QJsonObject { { "page", page }, { "totalPages", totalPages } } } });
}

} // namespace

class ShareRemoteDatasourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The listing stops at the announced last page, at an empty page, without pagination,
    // and never reads more than 50 pages nor keeps more than 5000 shares.
    void listingStops_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("shares");
        QTest::newRow("no pagination: one page") << "nopagination" << 1 << 2;
        // The cap on pages ends this one: 50 pages of 2 shares make 100, although 80 pages are
        // announced.
        QTest::newRow("80 pages announced: 50 read") << "eighty" << 50 << 100;
        // Two pages of 2 shares, then an empty one: the third request is made but adds nothing,
        // and the seven pages still announced are not asked for.
        QTest::newRow("empty page 3 of 10") << "emptythird" << 3 << 4;
        QTest::newRow("last page reached") << "two" << 2 << 4;
        // Here the cap on shares comes first: 16 pages of 300 make 4800, the 17th would make 5100,
        // and the list is cut to 5000.
        QTest::newRow("pages longer than asked: 5000 shares") << "oversized" << 17 << 5000;
    }
    void listingStops()
    {
        QFETCH(QString, script);
        QFETCH(int, requests);
        QFETCH(int, shares);
        SharingFixture f;
        QVERIFY(f.start());
        // The script replaces the route's answer and works from the page asked for, so a client
        // that asked twice for the same page would get the same ids again.
        f.service.on("GET", kSharesRoute, [script](const RecordedRequest& r) {
            const int page = r.queryItem("page").toInt();
            if (script == "nopagination")
                return FakeResponse::json(200, QJsonObject { { "data", manyShares(2) } });
            if (script == "eighty")
                return pageWithTotal(manyShares(2, page * 2), page, 80);
            if (script == "oversized")
                return pageWithTotal(manyShares(300, page * 300), page, 80);
            if (script == "emptythird")
                return pageWithTotal(page == 3 ? QJsonArray() : manyShares(2, page * 2), page, 10);
            return pageWithTotal(manyShares(2, page * 2), page, 2);
        });
        const QList<Share> listed = runTask(f.remote->list("d1", "item-1"));
        // The requests are counted as well as the shares: a client that read too far and threw the
        // rest away would return the same list.
        QCOMPARE(f.requests("GET", kSharesRoute), requests);
        QCOMPARE(listed.size(), shares);
        const RecordedRequest first = f.service.requestsTo("GET", kSharesRoute).first();
        QCOMPARE(first.path, QStringLiteral("/api/v1/drives/d1/items/item-1/shares"));
        // Pages are numbered from 1, and 100 is the size asked for whatever the service sends
        // back.
        QCOMPARE(first.queryItem("page"), QStringLiteral("1"));
        QCOMPARE(first.queryItem("size"), QStringLiteral("100"));
    }

    void grantSendsTheExactBodyWithAFreshKeyEachCall()
    {
        SharingFixture f;
        QVERIFY(f.start());
        // The principal type is unknown on purpose: the body expected below says USER, the type
        // used when none is known. The edit permission becomes WRITE, with the preset EDITOR.
        const Share created = runTask(f.remote->grant("d1", "item-1", SharePermission::edit, "u-7",
            SharePrincipalType::unknown, "Ana Lima", std::nullopt, true));
        QCOMPARE(created.principalId(), QStringLiteral("u-7"));
        // Same recipient and permission again, yet a call of its own: with the first key, a
        // service that honours idempotency keys could take it for a repeat and ignore the note.
        runTask(f.remote->grant("d1", "item-1", SharePermission::edit, "u-7", SharePrincipalType::user, "Ana Lima",
            QStringLiteral("Pour relecture"), false));
        const QList<RecordedRequest> sent = f.service.requestsTo("POST", kSharesRoute);
        QCOMPARE(sent.size(), 2);
        // No "note" when none is given, "recipientName" always, in the service's order.
        QCOMPARE(sent.at(0).body,
            QByteArray(R"({"recipientId":"u-7","recipientType":"USER","permission":"WRITE","preset":"EDITOR",)"
                       R"("inheritance":true,"disableDownload":true,"recipientName":"Ana Lima"})"));
        QCOMPARE(sent.at(1).jsonObject().value("note").toString(), QStringLiteral("Pour relecture"));
        QCOMPARE(sent.at(0).header("idempotency-key"), QByteArray("key-1"));
        QCOMPARE(sent.at(1).header("idempotency-key"), QByteArray("key-2"));
    }

    void batchUpdateAndDenyBodies()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.addShare("item-1", userShare("s1", "u1", "Ana"));
        // One recipient carries a preset of its own and the other has none. Neither shows in the
        // body: its single preset, COMMENTER, follows the permission of the batch.
        const BatchShareResult result = runTask(f.remote->createSharesBatch("d1", "item-1", SharePermission::comment,
            { { "g1", SharePrincipalType::group, "Equipe", SharePreset::manager },
                { "x@y.fr", SharePrincipalType::externalEmail, "x@y.fr", std::nullopt } },
            std::nullopt, false));
        QCOMPARE(result.succeeded.size(), 2);
        // No permission is given, so the body has none. The empty note is different from a missing
        // one: it is sent as "".
        runTask(f.remote->update("d1", "item-1", "s1", std::nullopt,
            QDateTime(QDate(2026, 7, 1), QTime(0, 0), QTimeZone("Europe/Paris")), false, QStringLiteral("")));
        runTask(f.remote->update("d1", "item-1", "s1", SharePermission::view));
        runTask(f.remote->createDenyRule("d1", "item-1", "g1", SharePrincipalType::group));

        const RecordedRequest batch = f.service.requestsTo("POST", kSharesRoute + "/batch").first();
        QCOMPARE(batch.body,
            QByteArray(R"({"recipients":[{"recipientType":"GROUP","recipientId":"g1","recipientName":"Equipe"},)"
                       R"({"recipientType":"EXTERNAL_EMAIL","recipientId":"x@y.fr","recipientName":"x@y.fr"}],)"
                       R"("permission":"COMMENT","preset":"COMMENTER","inheritance":true,"disableDownload":false})"));
        QCOMPARE(batch.header("idempotency-key"), QByteArray("key-1"));
        const QList<RecordedRequest> updates = f.service.requestsTo("PATCH", kSharesRoute + "/:shareId");
        QCOMPARE(updates.at(0).path, QStringLiteral("/api/v1/drives/d1/items/item-1/shares/s1"));
        // Midnight on 1 July in Paris is two hours ahead of UTC in summer, hence 22:00 on 30 June.
        // The date goes out in UTC, with milliseconds.
        QCOMPARE(updates.at(0).body,
            QByteArray(R"({"expiresAt":"2026-06-30T22:00:00.000Z","disableDownload":false,"note":""})"));
        // A change of permission alone sends that field alone, so the expiry, the note and the
        // download setting are not touched by accident.
        QCOMPARE(updates.at(1).body, QByteArray(R"({"permission":"READ"})"));
        QVERIFY(!updates.at(0).hasHeader("idempotency-key"));
        const RecordedRequest deny = f.service.requestsTo("POST", kSharesRoute + "/deny").first();
        QCOMPARE(deny.body, QByteArray(R"({"recipientType":"GROUP","recipientId":"g1","inheritance":true})"));
        // Two updates came between the batch and this rule, yet the key is the second: updates
        // take none.
        QCOMPARE(deny.header("idempotency-key"), QByteArray("key-2"));
    }

    void batchAnswers_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("succeeded");
        QTest::addColumn<QString>("failureCode");
        // Three shapes of answer are accepted: a bare list under "data", an object with
        // "succeeded" and "failed" under "data", and that object without the envelope.
        QTest::newRow("data is the list of shares")
            << QJsonValue(QJsonObject { { "data", manyShares(2) } }) << 2 << QString();
        // A refusal that names no code still counts as a failure and is given "UNKNOWN", so
        // callers find a code to read.
        QTest::newRow("failure without a code")
            << QJsonValue(QJsonObject { { "data",
                   QJsonObject { { "succeeded", QJsonArray() },
                       { "failed", QJsonArray { QJsonObject { { "recipientId", "x" } } } } } } })
            << 0 << "UNKNOWN";
        QTest::newRow("no envelope") << QJsonValue(QJsonObject { { "succeeded", manyShares(1) } }) << 1 << QString();
    }
    void batchAnswers()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, succeeded);
        QFETCH(QString, failureCode);
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kSharesRoute + "/batch", FakeResponse::json(200, body));
        const BatchShareResult result = runTask(f.remote->createSharesBatch(
            "d1", "item-1", SharePermission::view, { { "x", SharePrincipalType::user, "X", {} } }, {}, false));
        QCOMPARE(result.succeeded.size(), succeeded);
        // An empty code in the table means that no failure is expected. When this comparison fails
        // it leaves the test, so first() below is not reached with an empty list.
        QCOMPARE(result.failed.isEmpty(), failureCode.isEmpty());
        if (!failureCode.isEmpty())
            QCOMPARE(result.failed.first().errorCode, failureCode);
    }

    void searchEncodesTheQueryAndReadsOnlyLists_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("results");
        QTest::newRow("data list") << QJsonValue(QJsonObject { { "data", QJsonArray { QJsonObject { { "id", "u" } } } } })
                                   << 1;
        // The empty object counts as a result too: entries are not dropped for lacking fields.
        QTest::newRow("bare list") << QJsonValue(QJsonArray { QJsonObject { { "id", "u" } }, QJsonObject {} }) << 2;
        // A list is read from "data" or from the top level only, so one under "items" gives no
        // result and no error.
        QTest::newRow("items list: none")
            << QJsonValue(QJsonObject { { "items", QJsonArray { QJsonObject { { "id", "u" } } } } }) << 0;
        // The service may ignore the limit it is sent. The client then keeps the first ten itself.
        QJsonArray thousands;
        for (int i = 0; i < 5000; ++i)
            thousands.append(QJsonObject { { "id", QStringLiteral("u%1").arg(i) }, { "type", "USER" } });
        QTest::newRow("more than asked: the first ten") << QJsonValue(QJsonObject { { "data", thousands } }) << 10;
    }
    void searchEncodesTheQueryAndReadsOnlyLists()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, results);
        SharingFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/recipients/search", FakeResponse::json(200, body));
        const QList<Recipient> found = runTask(f.remote->searchRecipients("a+b@x.fr & co"));
        QCOMPARE(found.size(), results);
        const RecordedRequest sent = f.service.lastRequest();
        // A bare "+" in a query is often decoded as a blank, so it has to be escaped, as do the
        // blanks themselves.
        QVERIFY(!sent.rawQuery.contains('+'));
        QVERIFY(!sent.rawQuery.contains(' '));
        QCOMPARE(QUrl::fromPercentEncoding(sent.rawQuery.split('&').first().mid(2)), QStringLiteral("a+b@x.fr & co"));
        QCOMPARE(sent.queryItem("limit"), QStringLiteral("10"));
    }

    // The 403 does not come back as a value: it is thrown out of runTask as a ForbiddenFailure,
    // which callers can catch by type.
    void failuresArriveAsFailures()
    {
        SharingFixture f;
        QVERIFY(f.start());
        f.shares.refuseChanges(FakeResponse::error(403, "interdit", "FORBIDDEN"));
        QVERIFY_THROWS_EXCEPTION(ForbiddenFailure, runTask(f.remote->revoke("d1", "item-1", "s1")));
    }
};

KORVANE_TEST(ShareRemoteDatasourceTest)

#include "share_remote_datasource_test.moc"

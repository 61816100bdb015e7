/*
 * Checks how webhook JSON is read and what the datasource sends and makes of its answers. The
 * reading tests pass literal JSON to fromJson or tryParse and need no service. The others start a
 * WebhooksFixture, run a datasource call through runTask, then compare the value returned and the
 * request the fake logged. An answer comes either from the hooks stored in the fake or from a
 * response set on a route with service.on before the call. Each of those tests builds its own
 * fixture, so neither hooks nor logged requests pass from one to the next.
 */
#include "core/common/json_reader.h"
#include "features/admin/domain/webhook_models.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "webhooks_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The text is wrapped in brackets so that a bare string or number can go through
// QJsonDocument::fromJson as element 0 of an array: 4 is parsed as [4]. Text that does not parse
// leaves an empty array, and at(0) then gives an undefined value, which toObject() turns into an
// empty object.
QJsonValue webhookJson(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

} // namespace

// The subscription, delivery and catalogue readers, and the endpoints' requests and
// answers against the fake service.
class WebhooksDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subscriptionReading()
    {
        // One object with values of mixed quality. The address comes under targetUrl and its \/ is
        // JSON's escape for a plain slash; the number 7 among the events becomes the text "7"; 3.9
        // failures are cut to 3, not rounded to 4.
        const WebhookSubscription full = WebhookSubscription::fromJson(webhookJson(R"({"id":"w1","name":"CRM",)"
            R"("targetUrl":"https:\/\/crm.example/hook","subscribedEvents":["v1.file.uploaded",7],"consecutiveFailures":3.9,)"
            R"("lastSuccessAt":"2026-03-01T08:00:00.123Z","disabledAt":12,"createdAt":"hier"})").toObject());
        QCOMPARE(full.url, QString("https://crm.example/hook"));
        QCOMPARE(full.subscribedEvents, (QStringList { "v1.file.uploaded", "7" }));
        QCOMPARE(full.consecutiveFailures, 3);
        // The JSON has no enabled key, so a subscription counts as enabled unless told otherwise.
        QVERIFY(full.enabled);
        QVERIFY(full.lastSuccessAt);
        QVERIFY(!full.disabledAt); // not a text
        QVERIFY(!full.createdAt); // does not parse

        // With both keys present url wins and targetUrl is ignored; the fallback seen above
        // applies when url is absent.
        const WebhookSubscription both = WebhookSubscription::fromJson(
            webhookJson(R"({"url":"https:\/\/a","targetUrl":"https:\/\/b","enabled":false})").toObject());
        QCOMPARE(both.url, QString("https://a"));
        QVERIFY(!both.enabled);

        // A name or enabled flag of the wrong kind throws, unlike the dates above, where a bad
        // value just leaves the field empty.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, WebhookSubscription::fromJson(webhookJson(R"({"name":3})").toObject()));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            WebhookSubscription::fromJson(webhookJson(R"({"enabled":"yes"})").toObject()));
    }

    void deliveryReading()
    {
        // An empty object must read without throwing. A missing status becomes PENDING and a
        // missing createdAt becomes millisecond 0 in local time, while the three optional fields
        // stay unset.
        const WebhookDelivery bare = WebhookDelivery::fromJson(QJsonObject());
        QCOMPARE(bare.status, QString("PENDING"));
        QCOMPARE(bare.createdAt.toMSecsSinceEpoch(), 0);
        QCOMPARE(bare.createdAt.timeSpec(), Qt::LocalTime);
        QVERIFY(!bare.httpStatusCode && !bare.durationMs && !bare.errorMessage);

        // A status outside the known words is kept as it came, fractions are cut (2.7 gives 2,
        // 130.2 gives 130), and the markup in the error message is left untouched, so whoever
        // displays it must show it as plain text.
        const WebhookDelivery full = WebhookDelivery::fromJson(webhookJson(R"({"id":"d","eventType":"v1.x",)"
            R"("status":"WEIRD","attemptNumber":2.7,"httpStatusCode":502,"durationMs":130.2,)"
            R"("errorMessage":"<b>Bad gateway</b>","createdAt":"2026-03-02T10:00:00Z"})").toObject());
        QCOMPARE(full.status, QString("WEIRD"));
        QCOMPARE(full.attemptNumber, 2);
        QCOMPARE(full.httpStatusCode, std::optional<qint64>(502));
        QCOMPARE(full.durationMs, std::optional<qint64>(130));
        QCOMPARE(full.errorMessage, std::optional<QString>("<b>Bad gateway</b>"));
        // The text ends in Z, so the expected instant is 10:00 UTC whatever the time zone of the
        // machine.
        QCOMPARE(full.createdAt.toUTC(), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));

        // A number sent as text is not converted: "2" throws where 2.7 was accepted.
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, WebhookDelivery::fromJson(webhookJson(R"({"attemptNumber":"2"})").toObject()));
    }

    // Qt Test calls this slot before catalogueEntry and then runs that one once per row, the
    // columns being fetched by name. The rows fix the order in which an entry's name is looked
    // for: event, then type, with name accepted when neither is there.
    void catalogueEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("event"); // empty: no option
        QTest::addColumn<QString>("label");
        QTest::newRow("string") << R"("v1.file.uploaded")" << "v1.file.uploaded" << "v1.file.uploaded";
        QTest::newRow("type only") << R"({"type":"v1.share.granted"})" << "v1.share.granted" << "v1.share.granted";
        QTest::newRow("name last") << R"({"name":"v1.n"})" << "v1.n" << "v1.n";
        // The event key beats type, so "x" is dropped, and the label keeps its markup as text.
        QTest::newRow("label") << R"({"event":"v1.e","type":"x","label":"Fichier <i>envoyé</i>"})" << "v1.e"
                               << "Fichier <i>envoyé</i>";
        // An empty label falls back to the event name, just as a missing one does.
        QTest::newRow("empty label") << R"({"event":"v1.e","label":""})" << "v1.e" << "v1.e";
        // An empty event does not fall through to type. The key is chosen because it is present,
        // so "v1.t" is ignored and the entry gives no option.
        QTest::newRow("empty event") << R"({"event":"","type":"v1.t"})" << "" << "";
        QTest::newRow("empty string") << R"("")" << "" << "";
        QTest::newRow("number") << "4" << "" << "";
        QTest::newRow("list") << R"(["v1.e"])" << "" << "";
    }

    void catalogueEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, event);
        QFETCH(QString, label);
        const std::optional<WebhookEventOption> option = WebhookEventOption::tryParse(webhookJson(entry.toUtf8()));
        // Ends the row here: with no option expected there is nothing to dereference below.
        if (event.isEmpty()) {
            QVERIFY(!option);
            return;
        }
        QVERIFY(option);
        QCOMPARE(option->event, event);
        QCOMPARE(option->label, label);
    }

    // Inside an object a key of the wrong kind throws, whereas an entry that is as a whole of the
    // wrong kind, such as 4 or a list, is skipped quietly. The second call shows that a valid
    // event does not excuse a bad label.
    void aCatalogueEntryWithANonTextKeyFails()
    {
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, WebhookEventOption::tryParse(webhookJson(R"({"event":5})")));
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, WebhookEventOption::tryParse(webhookJson(R"({"event":"e","label":true})")));
    }

    void listAsksForAPageAndReadsItsPagination()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        // With 20 hooks a page, 21 hooks make two pages and leave one hook on the second.
        for (int i = 0; i < 21; ++i)
            f.webhooks->addHook(QStringLiteral("h%1").arg(i), "https://h", { "v1.a" });
        const WebhookPage<WebhookSubscription> second = runTask(f.remote->list(2));
        const RecordedRequest request = f.service.lastRequest();
        QCOMPARE(request.queryItem("page"), QString("2"));
        QCOMPARE(request.queryItem("size"), QString("20"));
        QCOMPARE(second.items.size(), 1);
        QCOMPARE(second.page, 2);
        QCOMPARE(second.totalPages, 2);
    }

    // The test asks for page 3, so an answer without pagination is expected to fall back to page 3
    // and to a total of one page. The qint64 casts are needed because Qt Test checks that a
    // streamed value has exactly its column's type.
    void pageAnswers_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("totalPages");
        QTest::newRow("no pagination") << R"({"data":[{"id":"a"},{"id":"b"}]})" << 2 << qint64(3) << qint64(1);
        // The data key must itself be the list; an object with items inside reads as an empty
        // page, not as a failure.
        QTest::newRow("data object holding items") << R"({"data":{"items":[{"id":"a"}]}})" << 0 << qint64(3) << qint64(1);
        // Of the four elements one is an object, so one item remains. The page number 3.0 reads as
        // 3.
        QTest::newRow("non-objects skipped") << R"({"data":[{"id":"a"},"b",3,null],"pagination":{"page":3.0,"totalPages":7}})"
                                             << 1 << qint64(3) << qint64(7);
        QTest::newRow("empty body") << "" << 0 << qint64(3) << qint64(1);
    }

    void pageAnswers()
    {
        QFETCH(QString, body);
        QFETCH(int, items);
        QFETCH(qint64, page);
        QFETCH(qint64, totalPages);
        WebhooksFixture f;
        QVERIFY(f.start());
        // An empty text stands for an answer with status 200 and no body, which must read as an
        // empty page.
        const FakeResponse answer = body.isEmpty() ? FakeResponse::withStatus(200)
                                                   : FakeResponse::raw(200, body.toUtf8(), "application/json");
        // Both routes get the same answer, so subscriptions and deliveries are held to the same
        // rules for items and page counts.
        f.service.on("GET", kWebhooksRoot, answer);
        f.service.on("GET", kWebhooksRoot + "/w/deliveries", answer);
        const WebhookPage<WebhookSubscription> got = runTask(f.remote->list(3));
        QCOMPARE(got.items.size(), items);
        QCOMPARE(got.page, page);
        QCOMPARE(got.totalPages, totalPages);
        const WebhookPage<WebhookDelivery> deliveries = runTask(f.remote->listDeliveries("w", std::nullopt, 3));
        QCOMPARE(deliveries.items.size(), items);
        QCOMPARE(deliveries.totalPages, totalPages);
    }

    void aPaginationNumberOfTheWrongKindFails()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        // A missing page number falls back to the page asked for, but one sent as text throws,
        // even with an empty list.
        f.service.on("GET", kWebhooksRoot, FakeResponse::json(200, webhookJson(R"({"data":[],"pagination":{"page":"2"}})")));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.remote->list()));
    }

    // The calls run in sequence on one hook: the id returned by the creation is what the update,
    // the test and the removal are sent to, so their order matters.
    void changesSendTheirBodies()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        const WebhookSubscription created
            = runTask(f.remote->create("CRM", "https://crm.example/hook", { "v1.a", "v1.b" }));
        // Whole objects are compared, so an extra or missing key in the body fails as surely as a
        // wrong value. The caller gives no enabled flag at creation; true is sent for it.
        QCOMPARE(f.service.lastRequest().jsonObject(),
            webhookJson(R"({"name":"CRM","url":"https:\/\/crm.example/hook","subscribedEvents":["v1.a","v1.b"],"enabled":true})")
                .toObject());
        QCOMPARE(created.name, QString("CRM"));

        // The PATCH carries the complete set of fields, not just those that changed.
        const WebhookSubscription updated = runTask(f.remote->update(created.id, "CRM 2", "https://x", { "v1.c" }, false));
        QCOMPARE(f.service.lastRequest().method, QByteArray("PATCH"));
        QCOMPARE(f.service.lastRequest().jsonObject(),
            webhookJson(R"({"name":"CRM 2","url":"https:\/\/x","subscribedEvents":["v1.c"],"enabled":false})").toObject());
        QVERIFY(!updated.enabled);

        runTask(f.remote->test(created.id));
        QCOMPARE(f.service.lastRequest().path, kWebhooksRoot + "/" + created.id + "/test");
        runTask(f.remote->remove(created.id));
        QVERIFY(f.webhooks->hooks().isEmpty());
    }

    // An id that is not one segment never reaches the service.
    void idsAreOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    // The bad ids are refused with a ValidationFailure before a request is made. Put in the path
    // they would change the route: an empty id would leave the collection itself, and ".." would
    // climb to its parent.
    void idsAreOnePathSegment()
    {
        QFETCH(QString, id);
        WebhooksFixture f;
        QVERIFY(f.start());
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->remove(id)));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->regenerateSecret(id)));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->listDeliveries(id, std::nullopt)));
        // The delivery id is checked as well: here the hook id is valid and the second one is not.
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->replayDelivery("w-1", id)));
        // Must stay ahead of the "a/b" call, which does send a request.
        QVERIFY(f.service.requests().isEmpty());

        // The outcome of this removal does not matter, just its path. The fake has no such hook,
        // so a NotFoundFailure is swallowed; another kind of failure would still escape and fail
        // the test.
        try {
            runTask(f.remote->remove(QStringLiteral("a/b")));
        } catch (const NotFoundFailure&) {
        }
        // The slash has to travel as %2F; left as it is, a/b would be two segments and name
        // another route.
        QCOMPARE(f.service.lastRequest().rawPath, QByteArray("/api/v1/tenant/webhooks/a%2Fb"));
    }

    void regenerateReadsTheSecret_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("outcome"); // 0 secret, 1 ServerFailure, 2 parse error
        QTest::newRow("in data") << R"({"data":{"secretHmac":"s3cr3t"}})" << 0;
        QTest::newRow("at top") << R"({"secretHmac":"s3cr3t"})" << 0;
        QTest::newRow("missing") << R"({"data":{}})" << 1;
        QTest::newRow("empty") << R"({"data":{"secretHmac":""}})" << 1;
        // A null secret counts as absent and gives a ServerFailure like a missing or empty one,
        // while a number is malformed data and gives a parse error.
        QTest::newRow("null") << R"({"secretHmac":null})" << 1;
        QTest::newRow("number") << R"({"data":{"secretHmac":42}})" << 2;
    }

    void regenerateReadsTheSecret()
    {
        QFETCH(QString, body);
        QFETCH(int, outcome);
        WebhooksFixture f;
        QVERIFY(f.start());
        f.service.on("POST", kWebhooksRoot + "/w/regenerate-secret", FakeResponse::raw(200, body.toUtf8(), "application/json"));
        if (outcome == 0) {
            QCOMPARE(runTask(f.remote->regenerateSecret("w")), QString("s3cr3t"));
        } else if (outcome == 1) {
            // A try block instead of QVERIFY_THROWS_EXCEPTION, because the message has to be
            // compared and that macro checks just the type.
            try {
                runTask(f.remote->regenerateSecret("w"));
                QFAIL("no failure");
            } catch (const ServerFailure& failure) {
                QCOMPARE(failure.message(), QString("Le secret regenere est introuvable dans la reponse"));
            }
        } else {
            QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.remote->regenerateSecret("w")));
        }
    }

    void catalogueAnswers()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        // Five entries of which two are usable: the empty string, the number and the object with
        // an empty event are dropped without failing the rest, and the order is kept.
        f.webhooks->setCatalog(webhookJson(R"(["v1.a",{"type":"v1.b","label":"B"},"",7,{"event":""}])").toArray());
        const QList<WebhookEventOption> options = runTask(f.remote->listEvents());
        QCOMPARE(options, (QList<WebhookEventOption> { { "v1.a", "v1.a" }, { "v1.b", "B" } }));
        // An object under data is read as a catalogue without entries, not as an error.
        f.service.on("GET", kWebhooksRoot + "/events", FakeResponse::json(200, QJsonObject { { "data", QJsonObject() } }));
        QVERIFY(runTask(f.remote->listEvents()).isEmpty());
    }

    // Two deliveries with different statuses, so a filter that was not applied would return two
    // items instead of one.
    void deliveriesQuery()
    {
        WebhooksFixture f;
        QVERIFY(f.start());
        const QString hook = f.webhooks->addHook("CRM", "https://h", { "v1.a" });
        f.webhooks->addDelivery(hook, "v1.a", "SUCCESS");
        const QString failed = f.webhooks->addDelivery(hook, "v1.a", "FAILED");
        const WebhookPage<WebhookDelivery> page = runTask(f.remote->listDeliveries(hook, QString("FAILED")));
        QCOMPARE(f.service.lastRequest().queryItem("status"), QString("FAILED"));
        QCOMPARE(f.service.lastRequest().queryItem("size"), QString("20"));
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items.first().id, failed);
        // Without a filter the status parameter is left out of the query altogether, not sent
        // empty.
        runTask(f.remote->listDeliveries(hook, std::nullopt));
        QVERIFY(!f.service.lastRequest().query.hasQueryItem("status"));

        runTask(f.remote->replayDelivery(hook, failed));
        QCOMPARE(f.service.lastRequest().path, kWebhooksRoot + "/" + hook + "/deliveries/" + failed + "/replay");
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp rather than in
// a header.
KORVANE_TEST(WebhooksDataTest)
#include "webhooks_data_test.moc"

/*
 * Runs the antivirus and data-loss-prevention clients against a fake HTTP service and checks both
 * directions: how JSON replies become typed values, and which requests go out. Each test builds
 * and starts its own fixture, seeds the fake with bodies, scans, findings or routes, then drives a
 * coroutine to its result with runTask. Nothing carries over between tests, so request counts
 * start from zero. Assertions on lastRequest depend on order, because every further call that
 * sends a request replaces what they read.
 */
#include "admin_scans_fixture.h"
#include "core/common/json_reader.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest/QTest>
#include <functional>

using namespace korvane;
using namespace korvane::test;

// Lets QTest hold this struct in a data column. The macro specialises a Qt template, so it has to
// stand at global scope with the fully qualified type name.
Q_DECLARE_METATYPE(korvane::AntivirusMetrics)

namespace {

// Text that does not parse, or whose root is not an object, yields an empty object instead of an
// error, so a typo in a literal shows up only as missing fields.
QJsonObject scansJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

using ScansCall = std::function<QCoro::Task<>(AdminScansFixture&, QString)>;

} // namespace

// The antivirus and data-loss-prevention data sources against the fake service.
class AdminScansDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs this slot with the test of the same name without "_data" and runs that test once
    // per row.
    void metricsAreReadFromEitherCountObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AntivirusMetrics>("expected");
        // The expected values run pending, scanning, clean, infected, failed. The two count
        // objects are not merged: CLEAN is 2, not 9 or 11, and the lower-case "infected" key still
        // counts.
        QTest::newRow("scanByStatus wins over scanCounts")
            << QByteArray(R"({"scanCounts":{"CLEAN":9},"scanByStatus":{"CLEAN":2,"infected":1}})")
            << AntivirusMetrics { 0, 0, 2, 1, 0 };
        // The two spellings are alternatives, not a sum: pending is 4, not 11. The choice is made
        // per key, so the lower-case "scanning" still gives 1.
        QTest::newRow("upper case over lower case")
            << QByteArray(R"({"scanCounts":{"PENDING":4,"pending":7,"scanning":1}})") << AntivirusMetrics { 4, 1, 0, 0, 0 };
        QTest::newRow("null upper falls back to lower")
            << QByteArray(R"({"scanCounts":{"PENDING":null,"pending":7}})") << AntivirusMetrics { 7, 0, 0, 0, 0 };
        QTest::newRow("fractions truncated") << QByteArray(R"({"scanCounts":{"FAILED":3.9}})") << AntivirusMetrics { 0, 0, 0, 0, 3 };
        QTest::newRow("inside the data envelope")
            << QByteArray(R"({"data":{"scanByStatus":{"SCANNING":5}}})") << AntivirusMetrics { 0, 5, 0, 0, 0 };
        // An array where an object is expected is treated like absent counts, giving all zeros and
        // no exception.
        QTest::newRow("no counts at all") << QByteArray(R"({"scanCounts":[1,2]})") << AntivirusMetrics {};
    }
    void metricsAreReadFromEitherCountObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(AntivirusMetrics, expected);
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->setMetricsBody(QJsonDocument::fromJson(body).object());
        QCOMPARE(runTask(f.antivirus->metrics()), expected);
    }

    // Unlike null, a fraction or a missing key, a text count is neither defaulted nor skipped: it
    // raises JsonFormatError, which reaches the caller through the awaited task.
    void aCountThatIsNoNumberIsNoFailureOfTheFamily()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->setMetricsBody(scansJson(R"({"scanCounts":{"CLEAN":"many"}})"));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.antivirus->metrics()));
    }

    void scanDetailsKeepWhatWasSent()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        // One item covers several conversions: 2.7 attempts become 2, the valid date keeps its 250
        // milliseconds, the unreadable date becomes an empty optional, and the missing dlpStatus
        // stays empty.
        f.scans->addScan("i1",
            scansJson(R"({"itemId":"i1","status":"INFECTED","threatName":"EICAR","scannerName":"av","scannerVersion":"1.2",
                "attemptCount":2.7,"completedAt":"2026-03-07T13:05:09.250Z","quarantinedAt":"not a date"})"));
        // An item without a single field must still be readable and equal a default-constructed
        // ScanDetails.
        f.scans->addScan("i2", QJsonObject());
        const ScanDetails infected = runTask(f.antivirus->details("i1"));
        QCOMPARE(infected.status, "INFECTED");
        QCOMPARE(infected.threatName, std::optional<QString>("EICAR"));
        QCOMPARE(infected.scannerVersion, std::optional<QString>("1.2"));
        QCOMPARE(infected.dlpStatus, std::nullopt);
        QCOMPARE(infected.attemptCount, 2);
        QCOMPARE(infected.completedAt, std::optional(QDateTime::fromString("2026-03-07T13:05:09.250Z", Qt::ISODateWithMs)));
        QCOMPARE(infected.quarantinedAt, std::nullopt);
        QCOMPARE(runTask(f.antivirus->details("i2")), ScanDetails {});
    }

    void idsAndCodesAreOneSegmentAndDotsAreRefused_data()
    {
        QTest::addColumn<ScansCall>("call");
        // This call produces a value, so the lambda awaits and drops it to fit the Task<>
        // signature; the others return their task directly. The fixture is taken by reference and
        // must outlive the task.
        const ScansCall details = [](AdminScansFixture& f, QString id) -> QCoro::Task<> { co_await f.antivirus->details(id); };
        const ScansCall rescan = [](AdminScansFixture& f, QString id) { return f.antivirus->rescan(id); };
        const ScansCall release = [](AdminScansFixture& f, QString id) { return f.antivirus->release(id); };
        const ScansCall disable = [](AdminScansFixture& f, QString id) { return f.dlp->disableRule(id); };
        const ScansCall remove = [](AdminScansFixture& f, QString id) { return f.dlp->deleteRule(id); };
        const ScansCall dismiss = [](AdminScansFixture& f, QString id) { return f.dlp->dismissFinding(id); };
        QTest::newRow("details") << details;
        QTest::newRow("rescan") << rescan;
        QTest::newRow("release") << release;
        QTest::newRow("disable rule") << disable;
        QTest::newRow("delete rule") << remove;
        QTest::newRow("dismiss finding") << dismiss;
    }
    void idsAndCodesAreOneSegmentAndDotsAreRefused()
    {
        QFETCH(ScansCall, call);
        AdminScansFixture f;
        QVERIFY(f.start());
        // Empty, "." and ".." cannot serve as a path segment: an empty one vanishes and dot
        // segments are resolved away, which would address a different route.
        for (const QString& refused : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
            QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(call(f, refused)));
        }
        // Proves that the refusal happens before anything is sent, not through an error reply.
        QVERIFY(f.service.requests().isEmpty());
        // Unknown to the fake: the 404 tells the request reached the one-segment route.
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(call(f, QStringLiteral("../a/b?c"))));
        QCOMPARE(f.service.requests().size(), 1);
        // Slashes and the question mark are escaped, so "../a/b?c" stays one segment and no part
        // of it turns into a query. Its leading dots are allowed because the segment as a whole is
        // not "..".
        QVERIFY(f.service.lastRequest().rawPath.contains("..%2Fa%2Fb%3Fc"));
        QVERIFY(f.service.lastRequest().rawQuery.isEmpty());
    }

    // A rule with only a code takes that code as its label and is enabled, LOW and FLAG. The bare
    // string in the array is passed over without failing the list, so three entries give two
    // rules.
    void rulesAreReadWithTheirDefaults()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/tenant/dlp/rules",
            FakeResponse::json(200, scansJson(R"({"data":[{"code":"IBAN"},"skipped",
                {"code":"CB","label":"Cartes","enabled":false,"severity":"HIGH","action":"BLOCK"}]})")));
        const QList<DlpRule> rules = runTask(f.dlp->listRules());
        QCOMPARE(rules,
            (QList<DlpRule> { DlpRule { "IBAN", "IBAN", true, "LOW", "FLAG" },
                DlpRule { "CB", "Cartes", false, "HIGH", "BLOCK" } }));

        // Registering the same route again changes its reply. A single object where the list
        // should be reads as no rules, even though that object has a valid code.
        f.service.on("GET", "/api/v1/tenant/dlp/rules", FakeResponse::data(QJsonObject { { "code", "IBAN" } }));
        QVERIFY(runTask(f.dlp->listRules()).isEmpty());
    }

    // The query is compared as raw text, so the order of the parameters matters as well as their
    // values.
    void findingsAskSeverityBeforeOpenStatus()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addFinding(scansJson(R"({"id":"f1","itemId":"i1","ruleCode":"IBAN","severity":"HIGH","matchCount":3,
            "detectedAt":"2026-03-07T13:05:09Z"})"));
        // The unreadable date and the absent action and status make this the finding that shows
        // the defaults below.
        f.scans->addFinding(scansJson(R"({"id":"f2","severity":"LOW","detectedAt":"garbage"})"));
        f.scans->addFinding(scansJson(R"({"id":"f3","severity":"HIGH","status":"DISMISSED"})"));

        const QList<DlpFinding> high = runTask(f.dlp->listFindings(QStringLiteral("HIGH")));
        QCOMPARE(f.service.lastRequest().rawQuery, "severity=HIGH&status=OPEN");
        // Only f1 remains: f2 has another severity and f3 is dismissed. f1 was added without a
        // status and still counts as open.
        QCOMPARE(high.size(), 1);
        QCOMPARE(high.first().matchCount, 3);
        QCOMPARE(high.first().detectedAt, QDateTime::fromString("2026-03-07T13:05:09Z", Qt::ISODate));

        // Taken before the call, because an unreadable detection date is replaced by the current
        // time and can only be checked against a window.
        const QDateTime before = QDateTime::currentDateTime();
        const QList<DlpFinding> all = runTask(f.dlp->listFindings(std::nullopt));
        QCOMPARE(f.service.lastRequest().rawQuery, "status=OPEN");
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.last().action, "FLAG");
        QCOMPARE(all.last().status, "OPEN");
        // The second of slack lets a time cut to whole seconds pass, since that can fall up to 999
        // ms before the start of the window.
        QVERIFY(all.last().detectedAt >= before.addMSecs(-1000));
        QVERIFY(all.last().detectedAt <= QDateTime::currentDateTime());
    }

    // The whole body is compared, so any field sent besides status would fail the test. The
    // request is checked before the second call, which would replace it; an unknown id surfaces as
    // NotFoundFailure.
    void dismissSendsTheDismissedStatus()
    {
        AdminScansFixture f;
        QVERIFY(f.start());
        f.scans->addFinding(scansJson(R"({"id":"f1","severity":"LOW"})"));
        runTask(f.dlp->dismissFinding("f1"));
        QCOMPARE(f.service.lastRequest().method, "PATCH");
        QCOMPARE(f.service.lastRequest().jsonObject(), scansJson(R"({"status":"DISMISSED"})"));
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(f.dlp->dismissFinding("f9")));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// class's meta-object code would be missing at link time.
KORVANE_TEST(AdminScansDataTest)
#include "admin_scans_data_test.moc"

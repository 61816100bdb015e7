/*
 * Checks how quota payloads turn into summaries and breakdowns, and how the two holders publish
 * what they load. The parsing tests call the datasource's static functions on literal JSON and
 * need no service. The holder tests build a chain of fake service, HTTP client, datasource and
 * cubit, script the answers for a path, run loads and compare the state afterwards. Each link is
 * built from the one before it, so the locals have to be declared in that order, and they are
 * destroyed in reverse.
 */
#include "core/common/fire_and_forget.h"
#include "core/common/json_reader.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QtTest/QTest>
#include <chrono>

using namespace korvane;
using namespace korvane::test;

// QTest keeps column values by meta type; this one serves the "quota" column below.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object. A typo in a
// literal therefore behaves like the "{}" payload instead of failing here.
QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// The tenant's quota summary: the three payload shapes, and the holder over the service.
class QuotaSummaryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in the order of the columns. A threshold of 0.8 is what a payload
    // without a soft cap of its own gets.
    void payloadShapes_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<std::optional<qint64>>("quota");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("full");
        // No value means no limit, which is not the same as the quota of 0 in the last row.
        const std::optional<qint64> unlimited;
        QTest::newRow("empty") << QByteArray("{}") << 0LL << unlimited << true << 0.8 << false << false;
        // The fraction is cut off, not rounded: 12.9 gives 12, where rounding would give 13.
        QTest::newRow("flat, fraction dropped") << QByteArray(R"({"usedBytes":12.9,"quotaBytes":100})") << 12LL
                                                << std::optional<qint64>(100) << true << 0.8 << false << false;
        // The percentage becomes a fraction, 90 giving 0.9. A use of 85 / 100 = 0.85 stays below
        // it, though it would have passed the default of 0.8.
        QTest::newRow("organization under its soft cap")
            << QByteArray(R"({"groups":[],"tenant":{"usedBytes":85,"quotaBytes":100,"softCapPercent":90}})") << 85LL
            << std::optional<qint64>(100) << true << 0.9 << false << false;
        // The threshold is inclusive: 90 / 100 = 0.9 already warns.
        QTest::newRow("organization at its soft cap")
            << QByteArray(R"({"groups":[],"tenant":{"usedBytes":90,"quotaBytes":100,"softCapPercent":90}})") << 90LL
            << std::optional<qint64>(100) << true << 0.9 << true << false;
        // An explicit null tenant clears the configured flag and takes the use from
        // "totalUsedBytes". The empty payload above, with no "tenant" key at all, stays
        // configured.
        QTest::newRow("no tenant quota") << QByteArray(R"({"tenant":null,"groups":[],"totalUsedBytes":123})") << 123LL
                                         << unlimited << false << 0.8 << false << false;
        // Being full does not replace the warning; 110 of 100 raises both flags.
        QTest::newRow("over the quota") << QByteArray(R"({"usedBytes":110,"quotaBytes":100})") << 110LL
                                        << std::optional<qint64>(100) << true << 0.8 << true << true;
        // A quota of 0 is kept as 0 and not turned into "no limit", yet 5 bytes used against it
        // raise neither flag.
        QTest::newRow("zero quota") << QByteArray(R"({"usedBytes":5,"quotaBytes":0})") << 5LL
                                    << std::optional<qint64>(0) << true << 0.8 << false << false;
    }

    void payloadShapes()
    {
        QFETCH(QByteArray, payload);
        const QuotaSummary summary = QuotaRemoteDatasource::summaryFromJson(parsed(payload.constData()));
        QTEST(summary.usedBytes, "used");
        QTEST(summary.quotaBytes, "quota");
        QTEST(summary.configured, "configured");
        QTEST(summary.warningThreshold, "threshold");
        QTEST(summary.isWarning(), "warning");
        QTEST(summary.isFull(), "full");
    }

    // Fractions are accepted, but a number written as a string is not converted: "12" throws
    // instead of reading as 12 or falling back to 0.
    void numberOfAnotherTypeIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(
            json::JsonFormatError, QuotaRemoteDatasource::summaryFromJson(parsed(R"({"usedBytes":"12"})")));
    }

    // A load publishes the summary ("data" unwrapped); a failed one removes it.
    void holderFollowsLoads()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        // The service runs in TLS mode, so the client takes the matching configuration that the
        // fake supplies.
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QuotaRemoteDatasource remote(client);
        QuotaSummaryCubit cubit(remote);
        const QString path = QStringLiteral("/api/v1/tenant/quotas/summary");
        // The answers are used up in order, one per request: the first load gets the figures, the
        // second the 503.
        service.onSequence("GET", path,
            { FakeResponse::data(QJsonObject { { "usedBytes", 5 }, { "quotaBytes", 10 } }),
                FakeResponse::error(503, QStringLiteral("indisponible")) });

        runTask(cubit.load());
        QVERIFY(cubit.state().has_value());
        QCOMPARE(cubit.state()->usedBytes, 5);
        // 5 used of 10 gives 0.5, a fraction and not a percentage.
        QCOMPARE(cubit.state()->ratio(), 0.5);
        runTask(cubit.load());
        QCOMPARE(cubit.state(), std::nullopt);
    }

    // Uploads and deletions come in bursts: the asks for a reload made meanwhile give
    // one load, which brings the new figure.
    void reloadsOnceAfterABurstOfAsks()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QuotaRemoteDatasource remote(client);
        // The other tests leave the last two arguments at their defaults. Here the duration is 0
        // ms, and the three asks below must still merge into one load.
        QuotaSummaryCubit cubit(remote, nullptr, std::chrono::milliseconds(0));
        const QString path = QStringLiteral("/api/v1/tenant/quotas/summary");
        service.onSequence("GET", path,
            { FakeResponse::data(QJsonObject { { "usedBytes", 5 }, { "quotaBytes", 10 } }),
                FakeResponse::data(QJsonObject { { "usedBytes", 8 }, { "quotaBytes", 10 } }) });
        runTask(cubit.load());
        QCOMPARE(cubit.state()->usedBytes, 5);

        cubit.reloadSoon();
        cubit.reloadSoon();
        cubit.reloadSoon();
        // The state is tested before it is read because it is an optional that may be empty while
        // the reload runs.
        QVERIFY(waitUntil([&] { return cubit.state() && cubit.state()->usedBytes == 8; }));
        // One more turn of the event loop gives a surplus reload the chance to send its request
        // before the count. The 2 requests are the first load and a single one for the three asks;
        // one load per ask would make 4.
        QCoreApplication::processEvents();
        QCOMPARE(service.requestsTo("GET", path).size(), 2);
    }

    void breakdownCategories()
    {
        // Seven items give six entries, as the bare string is skipped. Names match whatever their
        // case ("Images" is images), while an empty, missing or unlisted name becomes unknown
        // instead of being dropped.
        const QuotaBreakdown breakdown = QuotaRemoteDatasource::breakdownFromJson(parsed(R"({
            "categories": [
                {"category": "images", "fileCount": 3, "totalSize": 30.7},
                {"category": "Images", "fileCount": 0, "totalSize": 0},
                "not an object",
                {"category": "", "fileCount": 1, "totalSize": 5},
                {"fileCount": 2},
                {"category": "SPREADSHEETS", "fileCount": 4, "totalSize": 9},
                {"category": "compressed", "fileCount": 1, "totalSize": 1}
            ],
            "totalCount": 11.9})"));
        using C = QuotaBreakdownCategory;
        QList<C> categories;
        for (const QuotaBreakdownEntry& entry : breakdown.entries)
            categories.append(entry.category);
        QCOMPARE(categories, (QList<C> { C::images, C::images, C::unknown, C::unknown, C::unknown, C::compressed }));
        QCOMPARE(breakdown.entries.first().totalSize, 30);
        // Only the "Images" entry with 0 files is hidden. The entry with 2 files and no size
        // stays, so a size of 0 alone does not hide an entry.
        QCOMPARE(breakdown.visibleEntries().size(), 5);
        QCOMPARE(breakdown.totalCount, 11);
        // A missing total reads as 0; it is not worked out from the entries, whose sizes add up to
        // 45.
        QCOMPARE(breakdown.totalSize, 0);
        // A category of the wrong type is an error, whereas a "categories" value that is not an
        // array simply gives no entries.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            QuotaRemoteDatasource::breakdownFromJson(parsed(R"({"categories":[{"category":3}]})")));
        QVERIFY(QuotaRemoteDatasource::breakdownFromJson(parsed(R"({"categories":{}})")).entries.isEmpty());
    }

    // Every load shows the loading state first; a failure carries its message.
    void breakdownHolderFollowsLoads()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QuotaRemoteDatasource remote(client);
        QuotaBreakdownCubit cubit(remote);
        QVERIFY(cubit.is<QuotaBreakdownInitial>());
        service.onSequence("GET", QStringLiteral("/api/v1/tenant/quotas/breakdown"),
            { FakeResponse::data(QJsonObject { { "totalCount", 2 }, { "totalSize", 10 } }),
                FakeResponse::error(500, QStringLiteral("panne")) });
        QList<QuotaBreakdownState> seen;
        // The state is copied at each signal, because after the loads only the last one could
        // still be read.
        connect(&cubit, &StateHolderBase::stateChanged, this, [&] { seen.append(cubit.state()); });
        runTask(cubit.load());
        runTask(cubit.load());
        // Two loads with two states each: loading then loaded, loading then error.
        QCOMPARE(seen.size(), 4);
        QVERIFY(std::holds_alternative<QuotaBreakdownLoading>(seen.at(0)));
        QCOMPARE(std::get<QuotaBreakdownLoaded>(seen.at(1)).breakdown.totalCount, 2);
        QVERIFY(std::holds_alternative<QuotaBreakdownLoading>(seen.at(2)));
        QVERIFY(std::holds_alternative<QuotaBreakdownError>(seen.at(3)));
    }

    // Sign-out or a workspace switch: both holders forget the figures, and a load that
    // was on its way for the previous account publishes nothing.
    void clearingDropsALoadOnItsWay()
    {
        FakeService service(FakeService::Tls);
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        QuotaRemoteDatasource remote(client);
        QuotaSummaryCubit summary(remote);
        QuotaBreakdownCubit breakdown(remote);
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/summary"),
            FakeResponse::data(QJsonObject { { "usedBytes", 5 }, { "quotaBytes", 10 } }));
        runTask(summary.load());
        QVERIFY(summary.state());

        // These answers are held back until releaseHeld(), which keeps both loads under way while
        // the holders are cleared. The figure 7 differs from the 5 already loaded.
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/summary"),
            FakeResponse::data(QJsonObject { { "usedBytes", 7 }, { "quotaBytes", 10 } }).holdAfter(1));
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/breakdown"),
            FakeResponse::data(QJsonObject { { "totalCount", 2 } }).holdAfter(1));
        QSignalSpy held(&service, &FakeService::responseHeld);
        int finished = 0;
        // Started without waiting, since a held answer would keep runTask() from returning. The
        // callback counts the loads that have ended.
        fireAndForget(summary.load(), QStringLiteral("test"), this, [&] { ++finished; });
        fireAndForget(breakdown.load(), QStringLiteral("test"), this, [&] { ++finished; });
        // Both requests must have reached the service before the clearing, or there would be no
        // load on its way to drop.
        QVERIFY(waitUntil([&] { return held.size() == 2; }));
        summary.clear();
        breakdown.clear();
        QCOMPARE(summary.state(), std::nullopt);
        QVERIFY(breakdown.is<QuotaBreakdownInitial>());
        QCOMPARE(service.releaseHeld(), 2);
        // The dropped loads still run to their end. Checking the states only after that catches a
        // late publication, which an earlier check would miss.
        QVERIFY(waitUntil([&] { return finished == 2; }));
        QCOMPARE(summary.state(), std::nullopt);
        QVERIFY(breakdown.is<QuotaBreakdownInitial>());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
KORVANE_TEST(QuotaSummaryTest)
#include "quota_summary_test.moc"

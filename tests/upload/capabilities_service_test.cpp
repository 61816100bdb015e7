/*
 * Tests two services in controlled surroundings: the capabilities cache, with a fake HTTP service
 * and a hand-moved clock, and the device identifier, with preferences in memory or in a real ini
 * file. In the first class a test scripts the answer to GET /api/v1/capabilities, runs the
 * service's task to its end with runTask, then counts the recorded requests to tell a held value
 * from a fetched one. init() rebuilds fake, client and service for each test, in that order, and
 * cleanup() undoes it backwards. The second class sets up its preferences inside each test.
 */
#include "core/common/clock.h"
#include "core/device/device_id_provider.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/ini_preferences.h"
#include "services/capabilities/capabilities_service.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

class CapabilitiesServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<HttpClient> m_client;
    // Moves only when a test advances it, so the 300-second limit can be checked to the second
    // without waiting. init() does not reset it, so tests must count in steps from the current
    // instant, not from this starting value.
    ManualClock m_clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    // Built from m_client and m_clock and declared after both, so it is also destroyed before them
    // if cleanup() has not run.
    std::unique_ptr<CapabilitiesService> m_capabilities;

    // The number of entries is the number of fetches that really went out; a call served from the
    // held copy adds none.
    QList<RecordedRequest> requests() const
    {
        return m_service->requestsTo("GET", QStringLiteral("/api/v1/capabilities"));
    }

    // A second call replaces the earlier script, which lets a test change the answer between two
    // fetches. With an empty etag the header is left out altogether, not sent empty.
    void answer(const QByteArray& body, const QByteArray& etag = {})
    {
        FakeResponse response = FakeResponse::raw(200, body, "application/json");
        if (!etag.isEmpty())
            response = response.withHeader("ETag", etag);
        m_service->on("GET", QStringLiteral("/api/v1/capabilities"), response);
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        HttpClientOptions options;
        options.baseUrl = m_service->baseUrl();
        m_client = std::make_unique<HttpClient>(options);
        m_capabilities = std::make_unique<CapabilitiesService>(*m_client, m_clock);
    }
    void cleanup()
    {
        // Reverse order of init(): the service goes before the client it uses, and the client
        // before the server it talks to.
        m_capabilities.reset();
        m_client.reset();
        m_service.reset();
    }

    // Tests both sides of the limit: at an age of 299 s the count stays at one request, and one
    // second later, at exactly 300, a second one goes out.
    void cachedForFiveMinutesThenRevalidated()
    {
        answer(R"({"data":{"upload":{"simplePathMaxBytes":1000}}})", "\"v1\"");
        QCOMPARE(runTask(m_capabilities->uploadSimplePathMaxBytes()), std::optional<qint64>(1000));
        m_clock.advanceSecs(299);
        QCOMPARE(runTask(m_capabilities->uploadSimplePathMaxBytes()), std::optional<qint64>(1000));
        QCOMPARE(requests().size(), 1);
        // Nothing is held before the first fetch, so there is no tag to send and the request must
        // be unconditional.
        QVERIFY(!requests().first().hasHeader("if-none-match"));

        // The 304 brings no capabilities of its own, so the 1000 checked after it can only come
        // from the held copy.
        m_service->on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::withStatus(304));
        m_clock.advanceSecs(1);
        QCOMPARE(runTask(m_capabilities->uploadSimplePathMaxBytes()), std::optional<qint64>(1000));
        QCOMPARE(requests().size(), 2);
        QCOMPARE(requests().last().header("if-none-match"), QByteArray("\"v1\""));
        // The 304 restarted the five minutes.
        m_clock.advanceSecs(299);
        // The age is now 299 s from the 304 but 599 s from the first fetch, so a third request
        // would mean that the 304 had not renewed the copy. It also shows that sections() shares
        // the cache of uploadSimplePathMaxBytes().
        runTask(m_capabilities->sections());
        QCOMPARE(requests().size(), 2);
    }

    void bodiesWithoutDataChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("data is a list") << QByteArray(R"({"data":[1]})");
        QTest::newRow("no data") << QByteArray(R"({"x":1})");
        QTest::newRow("not an object") << QByteArray(R"([1,2])");
    }

    // A 200 answer that parses as JSON but has no data object must not displace what is held, even
    // though it carries a new tag, "v2".
    void bodiesWithoutDataChangeNothing()
    {
        QFETCH(QByteArray, body);
        answer(R"({"data":{"upload":{"simplePathMaxBytes":1000}}})", "\"v1\"");
        runTask(m_capabilities->sections());
        // Reaches the limit exactly, so the next call fetches the odd body instead of answering
        // from the held copy.
        m_clock.advanceSecs(300);
        answer(body, "\"v2\"");
        // Only the row with a top-level list logs this warning. QtTest fails a test whose
        // announced message never arrives, so the other two rows must not announce it.
        if (body.startsWith('['))
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("^capabilities indisponibles \\(defauts conserves\\): "));
        QCOMPARE(runTask(m_capabilities->uploadSimplePathMaxBytes()), std::optional<qint64>(1000));
        // Neither the fetch time nor the entity tag moved: the next call asks again, as before.
        runTask(m_capabilities->sections());
        QCOMPARE(requests().last().header("if-none-match"), QByteArray("\"v1\""));
    }

    // A real number is cut to whole bytes, so 10.9 gives 10. Text is not converted, and 1e300, far
    // above the roughly 9.2e18 that a qint64 can hold, gives no value instead of an overflowed
    // one.
    void simplePathMaxBytesIsReadSafely_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("real") << QByteArray(R"({"data":{"upload":{"simplePathMaxBytes":5242880.0}}})") << 5242880LL;
        QTest::newRow("fraction") << QByteArray(R"({"data":{"upload":{"simplePathMaxBytes":10.9}}})") << 10LL;
        QTest::newRow("text") << QByteArray(R"({"data":{"upload":{"simplePathMaxBytes":"5"}}})") << -1LL;
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"data":{"upload":{"simplePathMaxBytes":1e300}}})") << -1LL;
        QTest::newRow("no upload") << QByteArray(R"({"data":{}})") << -1LL;
    }

    void simplePathMaxBytesIsReadSafely()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, expected);
        answer(body);
        const std::optional<qint64> value = runTask(m_capabilities->uploadSimplePathMaxBytes());
        QCOMPARE(value.value_or(-1), expected);
    }

    // With nothing held to fall back on, a dropped connection ends in a warning and an empty
    // optional; it does not come out of the task as an exception.
    void unreachableServiceGivesNothing()
    {
        m_service->on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::dropConnection());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^capabilities indisponibles \\(defauts conserves\\): "));
        QVERIFY(!runTask(m_capabilities->uploadSimplePathMaxBytes(), 10'000));
    }

    // Another fetch after a failure is made at once.
    void failureKeepsTheHeldCapabilities()
    {
        answer(R"({"data":{"upload":{"simplePathMaxBytes":7}}})");
        runTask(m_capabilities->sections());
        m_clock.advanceSecs(301);
        m_service->on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::error(500, QStringLiteral("x")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^capabilities indisponibles"));
        QCOMPARE(runTask(m_capabilities->uploadSimplePathMaxBytes()), std::optional<qint64>(7));
        // One ignoreMessage call covers one message, so the second failing fetch needs its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^capabilities indisponibles"));
        runTask(m_capabilities->sections());
        // One success and two failures. The clock stood still between the last two calls, so the
        // third request shows that a failure does not restart the five minutes.
        QCOMPARE(requests().size(), 3);
    }
};

// The rule under test: an identifier is made only when the preferences hold none or an empty one,
// is written back, and stays the same from then on.
class DeviceIdProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdOnceThenReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("preferences.ini"));
        QString first;
        {
            auto preferences = IniPreferences::open(file);
            DeviceIdProvider provider(*preferences);
            first = runTask(provider.get());
            // 36 characters are the 32 hex digits and 4 hyphens of a UUID without braces.
            QCOMPARE(first.size(), 36);
            QCOMPARE(QUuid::fromString(first).version(), QUuid::Random);
            QCOMPARE(first, first.toLower());
            QCOMPARE(preferences->getString(DeviceIdProvider::preferenceKey), std::optional<QString>(first));
        }
        // The first provider and its preferences ended with the scope above, so this pair can only
        // learn the identifier from the file.
        auto preferences = IniPreferences::open(file);
        DeviceIdProvider later(*preferences);
        QCOMPARE(runTask(later.get()), first);
    }

    // A stored empty string counts as no identifier. The generator passed in returns a fixed
    // value, so the result can be compared exactly.
    void emptyValueIsReplaced()
    {
        InMemoryPreferences preferences;
        preferences.setString(DeviceIdProvider::preferenceKey, QString());
        DeviceIdProvider provider(preferences, [] { return QStringLiteral("11111111-1111-4111-8111-111111111111"); });
        QCOMPARE(runTask(provider.get()), QStringLiteral("11111111-1111-4111-8111-111111111111"));
    }

    // Two first calls at once make one id.
    void overlappingFirstCallsShareOneId()
    {
        InMemoryPreferences preferences;
        int made = 0;
        DeviceIdProvider provider(preferences, [&made] {
            ++made;
            return QUuid::createUuid().toString(QUuid::WithoutBraces);
        });
        // Both tasks are created before either is waited for, so the second call cannot count on
        // the first one's result having been collected.
        QCoro::Task<QString> a = provider.get();
        QCoro::Task<QString> b = provider.get();
        const QString first = runTask(std::move(a));
        const QString second = runTask(std::move(b));
        QCOMPARE(first, second);
        // Served from memory, the id stays whole.
        QCOMPARE(runTask(provider.get()), first);
        QCOMPARE(made, 1);
    }

    // A failed write comes out of the task as PreferencesError, not as an identifier that the next
    // start would be unable to find again.
    void storeFailureReachesTheCaller()
    {
        InMemoryPreferences preferences;
        preferences.setFailWrites(true);
        DeviceIdProvider provider(preferences);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, runTask(provider.get()));
    }
};

// The Q_OBJECT classes live in a .cpp file, so the moc output has to be included after them to
// give them their meta-objects.
KORVANE_TEST(CapabilitiesServiceTest)
KORVANE_TEST(DeviceIdProviderTest)
#include "capabilities_service_test.moc"

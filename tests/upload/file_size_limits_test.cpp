/*
 * Checks how a file name picks one of seven size limits, how those limits are read from JSON, and
 * how the service that fetches them caches its answer. The first two parts work on plain values.
 * The last one runs an HTTP client against a fake service, with a clock moved by hand so that five
 * minutes pass at once.
 */
#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/domain/file_size_limits.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest/QTest>

using namespace korvane;

class FileSizeLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitByCategory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        // Each expected number is a position in the limits { 1, ..., 7 } of limitByCategory(), so
        // a wrong result tells which category was taken. An absent or empty extension falls to the
        // last one, 7.
        QTest::newRow("image, upper case") << "photo.JPG" << 1LL;
        QTest::newRow("pdf") << "a.pdf" << 2LL;
        QTest::newRow("office") << "a.docx" << 3LL;
        QTest::newRow("audio") << "a.opus" << 4LL;
        QTest::newRow("video") << "a.3gp" << 5LL;
        QTest::newRow("last extension wins") << "archive.tar.gz" << 6LL;
        QTest::newRow("other") << "notes.txt" << 7LL;
        QTest::newRow("no extension") << "README" << 7LL;
        QTest::newRow("ends with a dot") << "file." << 7LL;
    }

    void limitByCategory()
    {
        QFETCH(QString, name);
        const FileSizeLimits limits { 1, 2, 3, 4, 5, 6, 7 };
        QTEST(limits.maxBytesFor(name), "limit");
    }

    void readFromJson()
    {
        const FileSizeLimits limits = FileSizeLimits::fromJson(
            QJsonDocument::fromJson(R"({"imageMaxBytes":1048576.0,"pdfMaxBytes":null,"videoMaxBytes":10.7})").object());
        // A whole number written as a real is accepted, null and absent keys give 0, and a
        // fraction is cut: 10.7 becomes 10.
        QCOMPARE(limits, (FileSizeLimits { 1048576, 0, 0, 0, 10, 0, 0 }));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            FileSizeLimits::fromJson(QJsonDocument::fromJson(R"({"pdfMaxBytes":"5"})").object()));
        // 1e300 is a valid JSON number but fits no 64-bit integer, so it is refused rather than
        // clamped.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            FileSizeLimits::fromJson(QJsonDocument::fromJson(R"({"pdfMaxBytes":1e300})").object()));
    }

    // Cached for five minutes; when the service fails, the last limits known still hold.
    void serviceCachesAndKeepsTheLastLimits()
    {
        test::FakeService service;
        QVERIFY(service.start());
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock;
        FileLimitsService limits(client, clock);
        const QString path = QStringLiteral("/api/v1/files/limits");
        service.on("GET", path, test::FakeResponse::data(QJsonObject { { QStringLiteral("pdfMaxBytes"), 9 } }));
        QCOMPARE(test::runTask(limits.get())->pdfMaxBytes, 9);
        clock.advanceSecs(299);
        QCOMPARE(test::runTask(limits.get())->pdfMaxBytes, 9);
        // Two calls, one request: the answer at 299 s came from the cache.
        QCOMPARE(service.requestsTo("GET", path).size(), 1);

        // 299 + 1 = 300 s: the cached answer has expired, so the next get() asks again, meets the
        // 503 and returns the 9 it already had.
        clock.advanceSecs(1);
        service.on("GET", path, test::FakeResponse::error(503, QStringLiteral("indisponible")));
        // Set before the call that logs it; Qt Test fails the test if the expected warning never
        // comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^files/limits indisponible \\(validation UX sautee\\): "));
        QCOMPARE(test::runTask(limits.get())->pdfMaxBytes, 9);
        QCOMPARE(service.requestsTo("GET", path).size(), 2);
    }
};

KORVANE_TEST(FileSizeLimitsTest)
#include "file_size_limits_test.moc"

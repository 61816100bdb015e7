/*
 * Puts a partial file and its session row in place, runs a download and checks which range was
 * requested, how many requests it took and which bytes ended up in the target file. The session
 * row carries the ETag, the byte count and the partial file's path, and resuming depends on all of
 * them agreeing with the file and the service. The partial file must be written after the fixture
 * has started, because its path comes from the cache folder. The last two tests get their
 * interruption from a cut connection and from a task row left in the running state.
 */
#include "download_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The item id and the file name together form the partial file's name, item-r__video.mp4.part, so
// a change here must be repeated in init().
const QString kItem = QStringLiteral("item-r");
const QString kName = QStringLiteral("video.mp4");

// What the service answers to the resumed request.
enum class Service {
    SameVersion, // honours Range and If-Range
    NewVersion, // holds another version: If-Range fails, the whole file comes
    IgnoresIfRange, // answers the range of its new version anyway
    ShiftedRange, // answers a range that does not start at the partial file's end
};

} // namespace

// Lets the enum be used as a column type of the data table and be fetched back by QFETCH.
Q_DECLARE_METATYPE(Service)

// Resuming a partial file: only the same version is ever appended to it.
class DownloadResumeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DownloadFixture> f;
    // Full path where the manager looks for the partial file of kItem; set by init() for each
    // test.
    QString m_partial;

    // A partial file of the first `kept` bytes of v1 and its session row.
    void leavePartial(const QByteArray& bytes, std::optional<QString> etag, const QString& tmpPath = {})
    {
        QVERIFY(QDir().mkpath(f->cacheFolder()));
        QVERIFY(writeFile(m_partial, bytes));
        // A caller passes its own tmpPath to make the row point somewhere other than the file just
        // written.
        DownloadSessionsLocalCompanion session = DownloadSessionsLocalCompanion::insert(
            { .itemId = kItem, .tmpPath = tmpPath.isEmpty() ? m_partial : tmpPath });
        session.etag = std::move(etag);
        // Kept equal to the file's length: 1,000 bytes on disk give a first request of
        // "bytes=1000-".
        session.bytesDone = bytes.size();
        runTask(f->tasks->upsertSession(std::move(session)));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DownloadFixture>();
        QVERIFY(f->start());
        m_partial = f->cacheFolder() + QStringLiteral("/item-r__video.mp4.part");
    }
    void cleanup() { f.reset(); }

    void resumes_data()
    {
        QTest::addColumn<Service>("service");
        QTest::addColumn<QString>("sessionTag");
        QTest::addColumn<bool>("firstAsksRange");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("expectV2");
        QTest::newRow("same version: appended") << Service::SameVersion << "\"v1\"" << true << 1 << false;
        // One request is enough here: the failed If-Range turns the same answer into the whole
        // 12,000 bytes of v2.
        QTest::newRow("changed version: whole file") << Service::NewVersion << "\"v1\"" << true << 1 << true;
        // Two requests: the 206 carries the tag "v2" and is refused, then a request without Range
        // fetches v2 whole.
        QTest::newRow("range of another version: from 0") << Service::IgnoresIfRange << "\"v1\"" << true << 2 << true;
        // Two requests: appending bytes from 900 to a partial file that ends at 1,000 would repeat
        // 100 bytes, so the file is fetched again from the start.
        QTest::newRow("range elsewhere: from 0") << Service::ShiftedRange << "\"v1\"" << true << 2 << false;
        // A weak tag does not promise identical bytes, so it cannot vouch for joining two pieces.
        QTest::newRow("weak tag: never resumed") << Service::SameVersion << "W/\"v1\"" << false << 1 << false;
        QTest::newRow("no tag: never resumed") << Service::SameVersion << QString() << false << 1 << false;
    }

    void resumes()
    {
        QFETCH(Service, service);
        QFETCH(QString, sessionTag);
        const QByteArray v1 = patternBytes(10'000, 1);
        const QByteArray v2 = patternBytes(12'000, 2);
        f->service.on("GET", DownloadFixture::kContentRoute, [&, service](const RecordedRequest& request) {
            const bool ranged = request.hasHeader("range");
            switch (service) {
            case Service::SameVersion:
                return contentAnswer(request, v1, "\"v1\"");
            case Service::NewVersion:
                return contentAnswer(request, v2, "\"v2\"");
            case Service::IgnoresIfRange:
                if (ranged) {
                    // The offset and length are consistent, 11,000 bytes from 1,000 to 11,999, so
                    // only the ETag reveals that the piece belongs to another version.
                    return FakeResponse::raw(206, v2.mid(1000), "application/octet-stream")
                        .withHeader("ETag", "\"v2\"")
                        .withHeader("Content-Range", "bytes 1000-11999/12000");
                }
                return contentAnswer(request, v2, "\"v2\"");
            case Service::ShiftedRange:
                if (ranged) {
                    // The reverse case: the tag matches, and only the start in Content-Range, 900
                    // instead of 1,000, shows that the piece does not fit.
                    return FakeResponse::raw(206, v1.mid(900), "application/octet-stream")
                        .withHeader("ETag", "\"v1\"")
                        .withHeader("Content-Range", "bytes 900-9999/10000");
                }
                return contentAnswer(request, v1, "\"v1\"");
            }
            return FakeResponse::withStatus(500);
        });
        // An empty column value stands for a session stored without any tag, not for an empty tag.
        leavePartial(v1.left(1000), sessionTag.isEmpty() ? std::nullopt : std::optional<QString>(sessionTag));

        const QString taskId = f->download(kItem, kName);

        const QList<RecordedRequest> requests = f->contentRequests();
        QTEST(int(requests.size()), "requests");
        QFETCH(bool, firstAsksRange);
        // An absent header reads as an empty array, so this line also checks that no Range was
        // sent when none is expected.
        QCOMPARE(requests.first().header("range"), firstAsksRange ? QByteArray("bytes=1000-") : QByteArray());
        QCOMPARE(requests.first().header("if-range"), firstAsksRange ? QByteArray("\"v1\"") : QByteArray());
        // Whenever a second request was needed, it has to ask for the whole file.
        QVERIFY(!requests.last().hasHeader("range") || requests.size() == 1);
        QCOMPARE(f->task(taskId).state, QStringLiteral("done"));
        QFETCH(bool, expectV2);
        QCOMPARE(readFile(f->task(taskId).targetPath), expectV2 ? v2 : v1);
    }

    void partialOfAnotherPathIsDropped()
    {
        const QByteArray v1 = patternBytes(4'000, 1);
        f->serve(v1, "\"v1\"");
        // The file, its size and its tag would all allow a resume; only the path in the session
        // row differs from the expected one.
        leavePartial(v1.left(1000), QStringLiteral("\"v1\""), f->cacheFolder() + QStringLiteral("/elsewhere.part"));

        const QString taskId = f->download(kItem, kName);

        QVERIFY(!f->contentRequests().first().hasHeader("range"));
        QCOMPARE(readFile(f->task(taskId).targetPath), v1);
    }

    // The partial file is longer than the content now is: 416, then the whole file, and
    // the next runs never meet the stale partial file again.
    void rangeNotSatisfiableStartsOver()
    {
        const QByteArray content = patternBytes(1'500, 4);
        f->serve(content, "\"v1\"");
        // 2,000 bytes of another pattern against a content of 1,500: the range starts past the
        // last byte, 1,499, and any leftover byte would show in the final comparison.
        leavePartial(patternBytes(2'000, 9), QStringLiteral("\"v1\""));

        const QString taskId = f->download(kItem, kName);

        const QList<RecordedRequest> requests = f->contentRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).header("range"), QByteArray("bytes=2000-"));
        QVERIFY(!requests.at(1).hasHeader("range"));
        const DownloadTaskRow task = f->task(taskId);
        QCOMPARE(task.state, QStringLiteral("done"));
        // Starting over after the 416 happens inside the same run and is not counted as a failed
        // attempt.
        QCOMPARE(task.attempts, 0);
        QCOMPARE(readFile(task.targetPath), content);
    }

    // A connection cut in the middle of the body: the next attempt asks for the rest.
    void brokenTransferResumesOnTheNextAttempt()
    {
        const QByteArray content = patternBytes(200'000, 5);
        int served = 0;
        f->service.on("GET", DownloadFixture::kContentRoute, [&](const RecordedRequest& request) {
            const FakeResponse answer = contentAnswer(request, content, "\"v1\"");
            // Only the first answer is cut, after 65,536 of the 200,000 bytes; later requests are
            // answered in full or from the offset they ask for.
            return ++served == 1 ? answer.withChunks(16'384, 1).resetAfter(65'536) : answer;
        });

        const QString taskId = f->download(kItem, kName);

        const QList<RecordedRequest> requests = f->contentRequests();
        QCOMPARE(requests.size(), 2);
        // How many bytes reached the disk before the cut can vary, so the test asks only for a
        // range that does not start at 0.
        QVERIFY(requests.at(1).header("range").startsWith("bytes="));
        QVERIFY(requests.at(1).header("range") != "bytes=0-");
        QCOMPARE(requests.at(1).header("if-range"), QByteArray("\"v1\""));
        const DownloadTaskRow task = f->task(taskId);
        QCOMPARE(task.state, QStringLiteral("done"));
        // A broken transfer does count as an attempt, unlike the restart after a 416.
        QCOMPARE(task.attempts, 1);
        QCOMPARE(readFile(task.targetPath), content);
    }

    // A crash left one task "running" (with its partial file) and one "queued": both are
    // taken up at start, the interrupted one where it stopped.
    void interruptedTasksAreTakenUpAtStart()
    {
        const QByteArray content = patternBytes(8'000, 6);
        f->serve(content, "\"v1\"");
        const QString interrupted = runTask(f->tasks->enqueue(DownloadRequest {
            .driveId = QStringLiteral("d1"), .itemId = kItem, .fileName = kName, .totalBytes = 8'000 }));
        // Setting the state by hand leaves the row a crash would leave, without any transfer
        // having started.
        runTask(f->tasks->setState(interrupted, DownloadState::Running));
        const QString waiting = runTask(f->tasks->enqueue(DownloadRequest {
            .driveId = QStringLiteral("d1"), .itemId = QStringLiteral("other"), .fileName = QStringLiteral("b.txt") }));
        leavePartial(content.left(3'000), QStringLiteral("\"v1\""));

        // The returned count covers only the task found running; the queued one is processed as
        // well but not counted.
        QCOMPARE(runTask(f->manager->resumeInterrupted()), 1);
        // Both tasks have to finish before their rows are read.
        runTask(f->manager->drain());

        QCOMPARE(f->task(interrupted).state, QStringLiteral("done"));
        QCOMPARE(f->task(waiting).state, QStringLiteral("done"));
        QCOMPARE(readFile(f->task(interrupted).targetPath), content);
        // The interrupted task goes first and continues after its 3,000 saved bytes.
        QCOMPARE(f->contentRequests().first().header("range"), QByteArray("bytes=3000-"));
        // With no task left running, a second call finds nothing to take up.
        QCOMPARE(runTask(f->manager->resumeInterrupted()), 0);
    }
};

KORVANE_TEST(DownloadResumeTest)

#include "download_resume_test.moc"

/*
 * Runs downloads against HTTPS servers on the local machine and checks the outcome: the file in
 * the cache, the task row, the state events and the waits between attempts. Each test gets a
 * started fixture from init(); those that need other settings, such as a rate floor, a time-out or
 * a host name, replace it, because start() is what hands them to the client. Data tables hold the
 * expected outcomes, most of them checked by compareOutcome(). Back-off waits go to a manual clock
 * and cost no real time. One test leaves the manager out and streams straight into a
 * PartialFileSink.
 */
#include "download_fixture.h"
#include "features/download/application/partial_file_sink.h"
#include "features/download/data/download_remote_datasource.h"
#include "services/network/content_transfer.h"
#include "support/fake_connect_proxy.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Downloads into the cache, their state reports, retries and the content hash check.
class DownloadManagerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DownloadFixture> f;

    // The row's columns state, attempts, error and waits against the task and the
    // back-off it went through.
    void compareOutcome(const DownloadTaskRow& task)
    {
        // QTEST fetches the column of that name from the running test's data, so a caller's table
        // must have all five columns. A failure returns from this helper alone; a caller that must
        // stop there looks at currentTestFailed().
        QTEST(task.state, "state");
        QTEST(task.attempts, "attempts");
        QFETCH(QString, error);
        // An empty error column stands for no error at all: lastError must be null, not an empty
        // string.
        QCOMPARE(task.lastError, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        QTEST(f->backoff.waits, "waits");
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so no task, event or recorded wait carries
    // over.
    void init()
    {
        f = std::make_unique<DownloadFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void downloadsIntoTheCacheAndReportsEachState()
    {
        const QByteArray content = patternBytes(300'000, 1);
        f->serve(content, "\"v1\"");
        // The stored hash is upper-cased, while cachedPath() below gets the output of sha256Hex()
        // as it is: the match must not depend on case.
        f->addItem(QStringLiteral("item-1"), QStringLiteral("Rapport.pdf"), sha256Hex(content).toUpper());

        const QString taskId = f->download(QStringLiteral("item-1"), QStringLiteral("Rapport.pdf"), 300'000);

        QCOMPARE(taskId, DownloadTaskStore::taskIdFor(QStringLiteral("d1"), QStringLiteral("item-1")));
        const QString expectedPath = f->cacheFolder() + QStringLiteral("/item-1__Rapport.pdf");
        const DownloadTaskRow task = f->task(taskId);
        QCOMPARE(task.state, QStringLiteral("done"));
        QCOMPARE(task.targetPath, expectedPath);
        QCOMPARE(task.transferredBytes, 300'000);
        QCOMPARE(task.etag, std::optional<QString>(QStringLiteral("\"v1\"")));
        QCOMPARE(readFile(expectedPath), content);
        QVERIFY(!QFileInfo::exists(expectedPath + QStringLiteral(".part")));
        QVERIFY(!f->session(QStringLiteral("item-1")));
        QCOMPARE(runTask(f->manager->cachedPath(QStringLiteral("item-1"), sha256Hex(content))),
            std::optional<QString>(expectedPath));
        QVERIFY(!f->contentRequests().first().hasHeader("range"));

        QList<DownloadState> states;
        for (const DownloadProgress& event : f->events) {
            QCOMPARE(event.itemId, QStringLiteral("item-1"));
            // Running may be reported several times as bytes arrive, so repeats in a row are
            // folded: Queued, Running, Running, Done counts as three states.
            if (states.isEmpty() || states.last() != event.state)
                states << event.state;
        }
        QCOMPARE(states, (QList<DownloadState> { DownloadState::Queued, DownloadState::Running, DownloadState::Done }));
    }

    void failedAttempts_data()
    {
        // attempts counts failures, not requests: 503, 503, 200 makes three requests and ends with
        // 2. The wait doubles from 400 ms after each transient failure and the fourth failure is
        // final, so four attempts show three waits. 404 and 451 are final answers and fail with no
        // wait.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        // The list names one status, yet four attempts meet it: the last answer of a sequence is
        // repeated.
        QTest::newRow("503 four times") << QList<int> { 503 } << QStringLiteral("failed") << 4LL
                                        << QStringLiteral("Erreur réseau (503).") << QList<qint64> { 400, 800, 1600 };
        QTest::newRow("503 then the file")
            << QList<int> { 503, 503, 200 } << QStringLiteral("done") << 2LL << QString() << QList<qint64> { 400, 800 };
        QTest::newRow("404 at once") << QList<int> { 404 } << QStringLiteral("failed") << 1LL
                                     << QStringLiteral("Fichier introuvable.") << QList<qint64> {};
        QTest::newRow("451 at once") << QList<int> { 451 } << QStringLiteral("failed") << 1LL
                                     << QStringLiteral("Téléchargement refusé par la politique (quarantaine ou DLP).")
                                     << QList<qint64> {};
    }

    void failedAttempts()
    {
        QFETCH(QList<int>, statuses);
        const QByteArray content = patternBytes(5'000, 2);
        QList<FakeResponse> answers;
        for (const int status : statuses) {
            answers << (status == 200 ? FakeResponse::raw(200, content, "application/octet-stream")
                                      : FakeResponse::error(status, QStringLiteral("indisponible")));
        }
        f->service.onSequence("GET", DownloadFixture::kContentRoute, answers);

        // No drive_items row is added, so there is no content hash to compare and a complete 200
        // answer is enough for done.
        const QString taskId = f->download(QStringLiteral("item-2"), QStringLiteral("a.bin"), 5'000);

        const DownloadTaskRow task = f->task(taskId);
        compareOutcome(task);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f->events.back().error, task.lastError);
    }

    // A content answer trickling below the floor is cut as a transient failure, which
    // takes the back-off like any other and says why once the attempts are spent.
    void aCrawlingTransferIsCutAndRetried_data()
    {
        QTest::addColumn<bool>("thenTheFile");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::newRow("trickle then the file") << true << QStringLiteral("done") << 1LL << QString()
                                               << QList<qint64> { 400 };
        QTest::newRow("trickle every time") << false << QStringLiteral("failed") << 4LL
                                            << QStringLiteral("Transfert trop lent, nouvel essai")
                                            << QList<qint64> { 400, 800, 1600 };
    }

    void aCrawlingTransferIsCutAndRetried()
    {
        QFETCH(bool, thenTheFile);
        // The fixture from init() already has its client, so a new one is made to have the floor
        // in place before start().
        f = std::make_unique<DownloadFixture>();
        f->contentRateFloor = TransferRateFloor { 1024, std::chrono::milliseconds(200) };
        QVERIFY(f->start());
        const QByteArray content = patternBytes(5'000, 3);
        // A byte every 5 ms: 200 bytes a second, well under the floor.
        const FakeResponse trickle = FakeResponse::raw(200, content, "application/octet-stream").withChunks(1, 5);
        // Left to run, one trickled answer would last 25 seconds: 5,000 bytes at 5 ms each.
        QList<FakeResponse> answers { trickle };
        if (thenTheFile)
            answers << FakeResponse::raw(200, content, "application/octet-stream");
        f->service.onSequence("GET", DownloadFixture::kContentRoute, answers);

        const QString taskId = f->download(QStringLiteral("item-3"), QStringLiteral("lent.bin"), 5'000);

        const DownloadTaskRow task = f->task(taskId);
        compareOutcome(task);
        if (QTest::currentTestFailed())
            return;
        // The retry's full 200 answer must replace what trickled in, not be appended to it.
        if (thenTheFile)
            QCOMPARE(readFile(task.targetPath), content);
    }

    // A body without a length ends where the connection closes, as an HTTP/1.0 server
    // sends it; a chunked body cut before its last chunk is still a cut connection.
    void aBodyEndingAtTheCloseIsWholeOnlyWithoutLengthOrChunks_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        // The 17 bytes past 3 MiB leave a short piece after 48 pieces of 64 KiB. The test function
        // rebuilds these bytes for its hash and file checks, so size and seed must stay the same
        // in both places.
        const QByteArray content = patternBytes(3 * 1024 * 1024 + 17, 4);
        const FakeResponse whole = FakeResponse::raw(200, content, "application/octet-stream");
        QTest::newRow("no length, ends at close") << whole.withChunks(64 * 1024).endingAtClose()
                                                  << QStringLiteral("done") << 0LL << QString() << QList<qint64> {};
        // The connection is reset after 1 MiB of the 3, before the closing chunk that marks the
        // end. No HTTP error status explains the failure, hence the 0 in the message, and the cut
        // is retried like a 503.
        QTest::newRow("chunked, cut before the last chunk")
            << whole.chunked(64 * 1024).resetAfter(1024 * 1024) << QStringLiteral("failed") << 4LL
            << QStringLiteral("Erreur réseau (0).") << QList<qint64> { 400, 800, 1600 };
    }

    void aBodyEndingAtTheCloseIsWholeOnlyWithoutLengthOrChunks()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, state);
        const QByteArray content = patternBytes(3 * 1024 * 1024 + 17, 4);
        f->service.on("GET", DownloadFixture::kContentRoute, answer);
        f->addItem(QStringLiteral("item-5"), QStringLiteral("ancien.bin"), sha256Hex(content));

        const QString taskId = f->download(QStringLiteral("item-5"), QStringLiteral("ancien.bin"));

        const DownloadTaskRow task = f->task(taskId);
        compareOutcome(task);
        if (state == QStringLiteral("done")) {
            QCOMPARE(readFile(task.targetPath), content);
            QCOMPARE(runTask(f->manager->cachedPath(QStringLiteral("item-5"), sha256Hex(content))),
                std::optional<QString>(task.targetPath));
        } else {
            // The pattern matches the finished name; a .part file does not fit it and is not
            // judged here.
            QCOMPARE(QDir(f->cacheFolder()).entryList({ QStringLiteral("*__ancien.bin") }, QDir::Files), QStringList());
        }
    }

    // A server that ends a body without a length by its TLS close, then waits for the
    // client's own close before closing the connection (as `openssl s_server -WWW`
    // does), never lets the reply see its end: a body of the item's size and hash is
    // whole; one that is not stays a failure.
    void aBodyEndedByTheServersTlsCloseIsWholeWhenItsHashSaysSo_data()
    {
        // In both rows the server sends the same bytes and ends them the same way; the stored hash
        // alone decides between done and failed.
        QTest::addColumn<QString>("contentHash");
        QTest::addColumn<QString>("state");
        const QByteArray content = patternBytes(2 * 1024 * 1024 + 5, 7);
        QTest::newRow("the item's hash") << sha256Hex(content).toUpper() << QStringLiteral("done");
        QTest::newRow("another hash") << sha256Hex("autre") << QStringLiteral("failed");
    }

    void aBodyEndedByTheServersTlsCloseIsWholeWhenItsHashSaysSo()
    {
        QFETCH(QString, contentHash);
        QFETCH(QString, state);
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is not installed");
        const QByteArray content = patternBytes(2 * 1024 * 1024 + 5, 7);
        QTemporaryDir serverDir;
        const QString root = serverDir.filePath(QStringLiteral("www"));
        // s_server -WWW serves files under its working directory by request path, so the folders
        // mirror the content route with the ids used in the download.
        const QString itemPath = root + QStringLiteral("/api/v1/drives/d1/items/item-6/content");
        // The server presents the fake service's own certificate, so the client settings made in
        // start() work with it unchanged.
        const QSslConfiguration server = FakeService::serverSslConfiguration();
        const QString certificate = serverDir.filePath(QStringLiteral("server.pem"));
        const QString key = serverDir.filePath(QStringLiteral("server.key"));
        QVERIFY(QDir().mkpath(QFileInfo(itemPath).path()));
        QVERIFY(writeFile(itemPath, content));
        QVERIFY(writeFile(certificate, server.localCertificate().toPem()));
        QVERIFY(writeFile(key, server.privateKey().toPem()));
        QProcess process;
        process.setWorkingDirectory(root);
        // Port 0 lets the system choose a free port, which the test then learns from the ACCEPT
        // line the server prints.
        process.start(openssl,
            { QStringLiteral("s_server"), QStringLiteral("-WWW"), QStringLiteral("-accept"),
                QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), certificate, QStringLiteral("-key"), key });
        QByteArray said;
        static const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
        // Output can arrive in pieces, so it is gathered and searched from its beginning until the
        // port is there.
        QVERIFY(waitUntil([&] {
            said += process.readAllStandardOutput();
            return accept.match(QString::fromLatin1(said)).hasMatch();
        }));
        const QUrl baseUrl(QStringLiteral("https://127.0.0.1:") + accept.match(QString::fromLatin1(said)).captured(1));
        f = std::make_unique<DownloadFixture>();
        // The body that is not the item's is only ended by the receive time-out.
        f->receiveTimeout = std::chrono::milliseconds(1000);
        QVERIFY(f->start(baseUrl));
        f->addItem(QStringLiteral("item-6"), QStringLiteral("www.bin"), contentHash);

        // The size is passed because the answer has no length: the bytes received are measured
        // against it as well as against the hash.
        const QString taskId = f->download(QStringLiteral("item-6"), QStringLiteral("www.bin"), content.size());

        const DownloadTaskRow task = f->task(taskId);
        QCOMPARE(task.state, state);
        if (state == QStringLiteral("done"))
            QCOMPARE(readFile(task.targetPath), content);
        // s_server goes on accepting connections until it is killed. After an early return the
        // QProcess destructor does this, before serverDir, declared earlier, is removed.
        process.kill();
        process.waitForFinished();
    }

    // Content takes the proxy Qt would take; a proxy that will not tunnel is an
    // unreachable server, retried as such, never the service's own refusal.
    void downloadsThroughTheProxyQtWouldTake_data()
    {
        // refusal is the status the proxy gives to a tunnel request, 0 meaning that it opens the
        // tunnel; tunnels is how many it must have opened.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("tunnels");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::newRow("tunnel") << 0 << 1 << QStringLiteral("done") << 0LL << QString() << QList<qint64> {};
        // A 404 or 451 from the service ends a task at once. A refusal by the proxy must not be
        // taken for one of those: it is reported as status 0 and goes through all four attempts.
        QTest::newRow("403 to the tunnel") << 403 << 0 << QStringLiteral("failed") << 4LL
                                           << QStringLiteral("Erreur réseau (0).") << QList<qint64> { 400, 800, 1600 };
        QTest::newRow("407 to the tunnel") << 407 << 0 << QStringLiteral("failed") << 4LL
                                           << QStringLiteral("Erreur réseau (0).") << QList<qint64> { 400, 800, 1600 };
    }

    void downloadsThroughTheProxyQtWouldTake()
    {
        QFETCH(int, refusal);
        FakeConnectProxy proxy;
        QVERIFY(proxy.start());
        proxy.refuseWith(refusal);
        f = std::make_unique<DownloadFixture>();
        // Qt sends nothing for a loopback address through a proxy: the service by a name.
        f->serviceHostName = QString::fromLatin1(FakeService::kProxiedHostName);
        QVERIFY(f->start());
        const QByteArray content = patternBytes(2 * 1024 * 1024 + 3, 8);
        f->serve(content, "\"v1\"");
        f->addItem(QStringLiteral("item-7"), QStringLiteral("via.bin"), sha256Hex(content));
        const ScopedApplicationProxy useProxy(proxy.proxy());

        const QString taskId = f->download(QStringLiteral("item-7"), QStringLiteral("via.bin"), content.size());

        const DownloadTaskRow task = f->task(taskId);
        compareOutcome(task);
        QTEST(proxy.tunnelsOpened(), "tunnels");
        // After a refusal the service must have seen no content request, which rules out a silent
        // fall-back to a direct connection.
        if (task.state == QStringLiteral("done"))
            QCOMPARE(readFile(task.targetPath), content);
        else
            QVERIFY(f->contentRequests().isEmpty());
    }

    // A body far faster than its hash: the transfer stops reading while the sink's lanes
    // hold 8 MiB, so the thread that writes into the sink never waits for room and
    // what waits stays bounded, and the body is still whole and hashed.
    void aSlowHashHoldsTheNetworkBackNotTheSinksThread()
    {
        const QByteArray content = patternBytes(qint64(40) << 20, 5);
        f->serve(content, "\"v1\"");
        // The transfer runs without the manager here: the test owns the sink and can read its
        // queue counters afterwards.
        const QString path = f->dir.filePath(QStringLiteral("slow.part"));
        PartialFileSink sink(path, 0, std::nullopt, f->bucket, {});
        // The pause makes hashing the slow step: at that rate 40 MiB takes about a second, so the
        // body can arrive well ahead of its hash.
        sink.setBeforeHash([](qint64) { QThread::msleep(25); }); // 40 MiB/s
        DownloadRemoteDatasource remote(*f->client);

        const DownloadStreamResponse head = runTask(remote.openContentStream(CancelToken(), QStringLiteral("d1"),
                                                        QStringLiteral("i1"), 0, std::nullopt,
                                                        [&](const DownloadStreamResponse& answered) { return sink.acceptHead(answered); },
                                                        &sink),
            60'000);
        // Hashing may lag behind the transfer, so finish() comes before the hash, the file and the
        // counters are read.
        sink.finish();

        QCOMPARE(head.statusCode, 200);
        QVERIFY(!sink.fileError());
        QCOMPARE(sink.fileSha256(), std::optional<QString>(sha256Hex(content)));
        QCOMPARE(readFile(path), content);
        const PartialFileSink::QueueStats stats = sink.queueStats();
        // One wait would mean that the writing thread had been blocked; the holding back has to
        // happen at the read from the network.
        QCOMPARE(stats.waitsForRoom, 0);
        // What the sink held when the transfer last read, what was in flight then, and the
        // batches that crossed the lines.
        QVERIFY2(stats.peakQueued <= 2 * korvane::detail::kMaxInFlightBytes + 2 * korvane::detail::kBatchBytes,
            qPrintable(QString::number(stats.peakQueued)));
    }

    // The check reads the hash the local tree holds once the transfer is over.
    void contentHashMismatchFailsWithoutLeavingPartialData()
    {
        const QByteArray content = patternBytes(40'000, 3);
        f->serve(content, "\"v1\"");
        const QString wrong = sha256Hex("autre chose");
        f->addItem(QStringLiteral("item-3"), QStringLiteral("x.bin"), wrong);

        const QString taskId = f->download(QStringLiteral("item-3"), QStringLiteral("x.bin"));

        const DownloadTaskRow task = f->task(taskId);
        QCOMPARE(task.state, QStringLiteral("failed"));
        // One attempt and no retry: a whole body with the wrong hash is not a transient failure.
        QCOMPARE(task.attempts, 1);
        QCOMPARE(task.lastError,
            std::optional<QString>(
                QStringLiteral("Integrite SHA-256 invalide (attendu=%1, obtenu=%2)").arg(wrong, sha256Hex(content))));
        // With no name filter, a leftover .part counts here as much as a finished file.
        QCOMPARE(QDir(f->cacheFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(!f->session(QStringLiteral("item-3")));
        QCOMPARE(runTask(f->manager->cachedPath(QStringLiteral("item-3"))), std::nullopt);
    }
};

KORVANE_TEST(DownloadManagerTest)

#include "download_manager_test.moc"

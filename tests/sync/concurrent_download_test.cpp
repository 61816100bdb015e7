#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/snapshot_pull.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/fake_mirror_tree.h"
#include "sync/mirror_fixture.h"
#include "features/sync/domain/local_sync_status.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace korvane;
using namespace korvane::test;

// Several content downloads in flight at once, as the mirror's pull runs them: each
// lands whole at its own path, whatever the order in which their pieces arrive.
class ConcurrentDownloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadsInFlightTogether_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("two, whole bodies") << 2 << 0;
        QTest::newRow("three, interleaved pieces") << 3 << 512;
        QTest::newRow("six, one failing") << 6 << 700;
    }
    void downloadsInFlightTogether()
    {
        QFETCH(int, count);
        QFETCH(int, pieceSize);
        QTemporaryDir dir;
        FakeService service;
        QVERIFY(service.start());
        FakeMirrorTree tree(service, QStringLiteral("d1"), QStringLiteral("root"));
        for (int i = 0; i < count; ++i) {
            QByteArray content(4096 + i * 1000, char('a' + i));
            tree.addFile(QStringLiteral("i%1").arg(i), QStringLiteral("root"), QStringLiteral("f%1").arg(i), content);
        }
        if (count > 3)
            tree.node(QStringLiteral("i1")).contentStatus = 500;
        if (pieceSize > 0) {
            // Answers in pieces, so that the transfers interleave on the client.
            service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
                [&tree, pieceSize](const RecordedRequest& request) {
                    const FakeMirrorTree::Node& node = tree.node(request.params.value(QStringLiteral("itemId")));
                    if (node.contentStatus != 200)
                        return FakeResponse::error(node.contentStatus, QStringLiteral("indisponible"));
                    return FakeResponse::raw(200, node.content, "application/octet-stream").withChunks(pieceSize, 1);
                });
        }
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
        FilesRemoteDatasource remote(client, clock);
        MirrorDownloader downloader(remote);

        std::vector<QCoro::Task<std::optional<std::pair<qint64, qint64>>>> downloads;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("i%1").arg(i);
            const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1").arg(i));
            const std::optional<QString> hash = FakeMirrorTree::sha256(tree.node(id).content);
            downloads.push_back(downloader.download(QStringLiteral("d1"), id, path, hash));
        }
        for (int i = 0; i < count; ++i) {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1").arg(i));
            const bool failing = tree.node(QStringLiteral("i%1").arg(i)).contentStatus != 200;
            bool failed = false;
            try {
                runTask(std::move(downloads[std::size_t(i)]));
            } catch (const std::exception&) {
                failed = true;
            }
            QCOMPARE(failed, failing);
            QFile file(path);
            if (failing) {
                QVERIFY(!file.exists());
                continue;
            }
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), tree.node(QStringLiteral("i%1").arg(i)).content);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), count > 3 ? count - 1 : count);
    }

    // More downloads than the network takes at once: the others wait for a transfer to
    // end (the service never holds more than the bound unanswered), and every file lands.
    void transfersBoundedWhateverTheDownloads()
    {
        QTemporaryDir dir;
        FakeService service;
        QVERIFY(service.start());
        FakeMirrorTree tree(service, QStringLiteral("d1"), QStringLiteral("root"));
        constexpr int count = 12;
        for (int i = 0; i < count; ++i)
            tree.addFile(QStringLiteral("i%1").arg(i), QStringLiteral("root"), QStringLiteral("f%1").arg(i),
                QByteArray(3000 + i, char('a' + i)));
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const FakeMirrorTree::Node& node = tree.node(request.params.value(QStringLiteral("itemId")));
                return FakeResponse::raw(200, node.content, "application/octet-stream").holdAfter(0);
            });
        int mostHeldAtArrival = 0;
        connect(&service, &FakeService::requestReceived, this,
            [&](const RecordedRequest&) { mostHeldAtArrival = std::max(mostHeldAtArrival, service.heldCount()); });
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
        FilesRemoteDatasource remote(client, clock);
        MirrorDownloader downloader(remote);
        std::vector<QCoro::Task<std::optional<std::pair<qint64, qint64>>>> downloads;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("i%1").arg(i);
            downloads.push_back(downloader.download(QStringLiteral("d1"), id,
                QDir(dir.path()).filePath(QStringLiteral("f%1").arg(i)), FakeMirrorTree::sha256(tree.node(id).content)));
        }
        const auto allDone = [&downloads] {
            return std::all_of(downloads.begin(), downloads.end(), [](const auto& task) { return task.isReady(); });
        };
        while (!allDone()) {
            QVERIFY(waitUntil([&] { return allDone() || service.heldCount() > 0; }));
            service.releaseHeld();
        }
        // Several at once, never more than the bound: a request arrives while at most the
        // bound less one others wait for their answer.
        QVERIFY2(mostHeldAtArrival >= 1 && mostHeldAtArrival < int(MirrorDownloader::maxTransfers),
            qPrintable(QString::number(mostHeldAtArrival)));
        QCOMPARE(downloader.transfersUnderWay(), std::size_t(0));
        for (int i = 0; i < count; ++i) {
            QVERIFY(runTask(std::move(downloads[std::size_t(i)])).has_value());
            QFile file(QDir(dir.path()).filePath(QStringLiteral("f%1").arg(i)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), tree.node(QStringLiteral("i%1").arg(i)).content);
        }
    }

    // The engine and its downloader may go while a download waits on the network: the
    // download then ends without touching what went, and leaves no file behind.
    void downloaderGoneWhileContentOnItsWay()
    {
        QTemporaryDir dir;
        FakeService service;
        QVERIFY(service.start());
        FakeMirrorTree tree(service, QStringLiteral("d1"), QStringLiteral("root"));
        tree.addFile(QStringLiteral("i0"), QStringLiteral("root"), QStringLiteral("f0"), QByteArray(5000, 'z'));
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest&) {
                return FakeResponse::raw(200, tree.node(QStringLiteral("i0")).content, "application/octet-stream")
                    .holdAfter(0);
            });
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient client(options);
        ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
        FilesRemoteDatasource remote(client, clock);
        auto downloader = std::make_unique<MirrorDownloader>(remote);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f0"));
        QCoro::Task<std::optional<std::pair<qint64, qint64>>> download = downloader->download(
            QStringLiteral("d1"), QStringLiteral("i0"), path, FakeMirrorTree::sha256(tree.node(QStringLiteral("i0")).content));
        QVERIFY(waitUntil([&] { return service.heldCount() == 1; }));
        downloader.reset();
        service.releaseHeld();
        QVERIFY_THROWS_EXCEPTION(DownloaderGone, runTask(std::move(download)));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The pull keeps several copies in flight while it lists the next folders; pieces
    // of many bodies interleave, one content fails, and every other file lands whole.
    void pullWithCopiesInFlight()
    {
        QVERIFY(SnapshotPull::maxCopiesInFlight > 1);
        QTemporaryDir dir;
        MirrorFixture fx(dir.path());
        QVERIFY(fx.start());
        FakeMirrorTree tree(fx.service, QStringLiteral("d1"), QStringLiteral("root"));
        for (int folder = 0; folder < 3; ++folder) {
            const QString folderId = QStringLiteral("f%1").arg(folder);
            tree.addFolder(folderId, QStringLiteral("root"), QStringLiteral("Folder %1").arg(folder));
            for (int i = 0; i < 30; ++i) {
                tree.addFile(QStringLiteral("i%1-%2").arg(folder).arg(i), folderId,
                    QStringLiteral("file %1.bin").arg(i), QByteArray(2000 + 97 * i, char('a' + (i + folder) % 26)));
            }
        }
        tree.node(QStringLiteral("i1-7")).contentStatus = 500;
        fx.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const FakeMirrorTree::Node& node = tree.node(request.params.value(QStringLiteral("itemId")));
                if (node.contentStatus != 200)
                    return FakeResponse::error(node.contentStatus, QStringLiteral("indisponible"));
                return FakeResponse::raw(200, node.content, "application/octet-stream").withChunks(300, 1);
            });
        QVERIFY(fx.startAndPull(tree));
        for (int folder = 0; folder < 3; ++folder) {
            for (int i = 0; i < 30; ++i) {
                const QString relative = QStringLiteral("Folder %1/file %2.bin").arg(folder).arg(i);
                const FakeMirrorTree::Node& node = tree.node(QStringLiteral("i%1-%2").arg(folder).arg(i));
                QCOMPARE(fx.read(relative), node.contentStatus == 200 ? node.content : QByteArray());
            }
        }
        QVERIFY(!fx.listing().join(QLatin1Char('|')).contains(MirrorDownloader::partialSuffix));
        runTask(fx.engine->stop());
    }

    // One file's body stops coming: it holds only its own place, the other fifty land
    // meanwhile, and the mirror does not read as done while the file is missing.
    void stalledDownloadHoldsOnlyItsOwnPlace()
    {
        QTemporaryDir dir;
        MirrorFixture fx(dir.path());
        QVERIFY(fx.start());
        FakeMirrorTree tree(fx.service, QStringLiteral("d1"), QStringLiteral("root"));
        const QByteArray slowContent(5000, 's');
        tree.addFile(QStringLiteral("slow"), QStringLiteral("root"), QStringLiteral("a-slow.bin"), slowContent);
        for (int i = 0; i < 50; ++i) {
            tree.addFile(QStringLiteral("i%1").arg(i), QStringLiteral("root"), QStringLiteral("file %1.bin").arg(i),
                QByteArray(1500 + 13 * i, char('a' + i % 26)));
        }
        fx.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const QString id = request.params.value(QStringLiteral("itemId"));
                const QByteArray content = tree.node(id).content;
                if (id != QLatin1String("slow"))
                    return FakeResponse::raw(200, content, "application/octet-stream");
                // The rest of the file from where it stopped, slowly too.
                const QByteArray range = request.header("range");
                const qint64 from = range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : 0;
                FakeResponse part = FakeResponse::raw(from > 0 ? 206 : 200, content.mid(from), "application/octet-stream");
                if (from > 0)
                    part = part.withHeader(QByteArrayLiteral("Content-Range"),
                        "bytes " + QByteArray::number(from) + '-' + QByteArray::number(content.size() - 1) + '/'
                            + QByteArray::number(content.size()));
                return part.holdAfter(10);
            });
        QList<LocalSyncStatus> statuses;
        QObject::connect(fx.engine.get(), &RealLocalSyncEngine::statusChanged, fx.engine.get(),
            [&statuses](LocalSyncStatus status) { statuses.append(status); });
        runTask(fx.engine->start());
        fx.activeDrive.load(tree.driveId(), tree.rootId());
        const auto othersLanded = [&] {
            for (int i = 0; i < 50; ++i) {
                if (fx.read(QStringLiteral("file %1.bin").arg(i)) != tree.node(QStringLiteral("i%1").arg(i)).content)
                    return false;
            }
            return true;
        };
        QVERIFY(waitUntil(othersLanded, 20000));
        QVERIFY(fx.read(QStringLiteral("a-slow.bin")) != slowContent);
        QCOMPARE(statuses.last(), LocalSyncStatus::downloading);

        // Another pull is asked for (a change on the service): the slow file does not
        // hold it back; it is set aside and taken up again, from the bytes it has.
        runTask(fx.engine->rescanAll());
        // Set aside once it has had a few seconds more than the others: the pull ends
        // with the file counted as still to come.
        QVERIFY(waitUntil([&] { return fx.engine->pendingDownloads() == 1; }, 15000));
        QVERIFY(statuses.contains(LocalSyncStatus::synced));
        const auto slowRequests = [&] {
            QList<RecordedRequest> found;
            for (const RecordedRequest& r : fx.service.requestsTo("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content")))
                if (r.params.value(QStringLiteral("itemId")) == QLatin1String("slow"))
                    found.append(r);
            return found;
        };
        QVERIFY(waitUntil([&] { return slowRequests().size() == 2; }, 10000));
        QCOMPARE(slowRequests().last().header("range"), QByteArray("bytes=10-"));

        QVERIFY(waitUntil([&] {
            fx.service.releaseHeld();
            return fx.read(QStringLiteral("a-slow.bin")) == slowContent && statuses.last() == LocalSyncStatus::synced;
        }, 20000));
        QCOMPARE(fx.engine->pendingDownloads(), 0);
        runTask(fx.engine->stop());
    }
};

KORVANE_TEST(ConcurrentDownloadTest)
#include "concurrent_download_test.moc"

/*
 * Runs mirror downloads against a local service that can split, delay, hold or fail its answers,
 * and compares the files on disk with the contents kept in a fake tree. Two tests call the
 * downloader directly: their coroutines make progress while runTask or waitUntil turns the event
 * loop. The other two run a whole pull through a fixture and check the order of its requests or
 * the files it leaves. Where a test sets its own content route, it does so after building the
 * tree, because later routes win.
 */
#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/mirror_downloader.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/fake_mirror_tree.h"
#include "sync/mirror_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>
#include <vector>

using namespace korvane;
using namespace korvane::test;

// Content downloads of the mirror: several at once through one downloader (a version
// download beside the pull's) each land whole at their own path, and the pull itself
// asks for one thing at a time.
class ConcurrentDownloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadsInFlightTogether_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pieceSize");
        // A piece size of 0 keeps the content answer the tree gives by itself.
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
            // Each file has its own length and letter, so bodies that were mixed up or cut short
            // would show: i1 is 5096 times "b".
            QByteArray content(4096 + i * 1000, char('a' + i));
            tree.addFile(QStringLiteral("i%1").arg(i), QStringLiteral("root"), QStringLiteral("f%1").arg(i), content);
        }
        // Only the row with six files gets a failing one, so the other rows expect every download
        // to succeed.
        if (count > 3)
            tree.node(QStringLiteral("i1")).contentStatus = 500;
        if (pieceSize > 0) {
            // Answers in pieces, so that the transfers interleave on the client.
            service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
                [&tree, pieceSize](const RecordedRequest& request) {
                    // The node is looked up at request time, by the id in the path, so a status
                    // set on the tree beforehand takes effect here.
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
            // A QCoro task starts running when it is created, not when it is awaited. After this
            // loop all downloads have therefore begun, and they go on together as soon as the
            // first runTask below turns the event loop.
            downloads.push_back(downloader.download(QStringLiteral("d1"), id, path, hash));
        }
        for (int i = 0; i < count; ++i) {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1").arg(i));
            const bool failing = tree.node(QStringLiteral("i%1").arg(i)).contentStatus != 200;
            bool failed = false;
            try {
                // A download that ended while an earlier one was awaited returns here at once. A
                // failure is kept in its task and thrown only now, so it does not disturb the
                // others.
                runTask(std::move(downloads[std::size_t(i)]));
            } catch (const std::exception&) {
                failed = true;
            }
            QCOMPARE(failed, failing);
            QFile file(path);
            if (failing) {
                // A failed download must not leave anything under its final name, not even an
                // empty file.
                QVERIFY(!file.exists());
                continue;
            }
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), tree.node(QStringLiteral("i%1").arg(i)).content);
        }
        // Hidden files are counted too, so that a leftover under another name is noticed: six
        // downloads with one failure must leave exactly 5 files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), count > 3 ? count - 1 : count);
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
        // The answer is held until releaseHeld(), which keeps the download waiting while its
        // downloader is destroyed.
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
        // Held by pointer so that it can be destroyed before the task it started.
        auto downloader = std::make_unique<MirrorDownloader>(remote);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f0"));
        QCoro::Task<std::optional<std::pair<qint64, qint64>>> download = downloader->download(
            QStringLiteral("d1"), QStringLiteral("i0"), path, FakeMirrorTree::sha256(tree.node(QStringLiteral("i0")).content));
        // The request must have reached the service before the downloader goes; otherwise the test
        // would not cover a download already waiting for its content.
        QVERIFY(waitUntil([&] { return service.heldCount() == 1; }));
        downloader.reset();
        // Released only after the reset, so the coroutine resumes when its downloader no longer
        // exists. It has to notice this and end with DownloaderGone, which runTask passes on.
        service.releaseHeld();
        QVERIFY_THROWS_EXCEPTION(DownloaderGone, runTask(std::move(download)));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The pull walks depth first, one server request at a time, children in listing
    // order: each file's download ends before the next child is looked at, and the next
    // folder is listed only once the files before it are in place.
    void pullSendsOneRequestAtATimeInListingOrder()
    {
        QTemporaryDir dir;
        MirrorFixture fx(dir.path());
        QVERIFY(fx.start());
        // Answers that take a moment, so that a request sent beside another meets it.
        fx.service.setLatency(15);
        FakeMirrorTree tree(fx.service, QStringLiteral("d1"), QStringLiteral("root"));
        const QString root = QStringLiteral("root");
        tree.addFile(QStringLiteral("a"), root, QStringLiteral("a.txt"), "alpha");
        tree.addFolder(QStringLiteral("f"), root, QStringLiteral("Folder"));
        tree.addFile(QStringLiteral("x"), QStringLiteral("f"), QStringLiteral("x.txt"), "x");
        tree.addFolder(QStringLiteral("g"), QStringLiteral("f"), QStringLiteral("Inner"));
        tree.addFile(QStringLiteral("y"), QStringLiteral("g"), QStringLiteral("y.txt"), "y");
        tree.addFile(QStringLiteral("z"), QStringLiteral("f"), QStringLiteral("z.txt"), "z");
        // These come after the folder in the listing, so they show whether the pull finishes the
        // folder's whole subtree before going on with its siblings.
        for (int i = 0; i < 6; ++i)
            tree.addFile(QStringLiteral("b%1").arg(i), root, QStringLiteral("b%1.txt").arg(i), QByteArray(3000, 'b'));
        QVERIFY(fx.startAndPull(tree));

        QStringList asked;
        for (const RecordedRequest& request : fx.service.requests()) {
            // Only the last two segments matter: a path ending in "/a/content" becomes "a
            // content". For a path with fewer segments, value() gives an empty string where an
            // index would be out of range.
            const QStringList segments = request.path.split(QLatin1Char('/'));
            asked.append(segments.value(segments.size() - 2) + QLatin1Char(' ') + segments.last());
        }
        // Folder f is listed after a.txt has been fetched. Inside it come x, then g with its y,
        // then z, and only then the files b0 to b5 of the root.
        const QStringList expected { QStringLiteral("root children"), QStringLiteral("a content"),
            QStringLiteral("f children"), QStringLiteral("x content"), QStringLiteral("g children"),
            QStringLiteral("y content"), QStringLiteral("z content"), QStringLiteral("b0 content"),
            QStringLiteral("b1 content"), QStringLiteral("b2 content"), QStringLiteral("b3 content"),
            QStringLiteral("b4 content"), QStringLiteral("b5 content") };
        QCOMPARE(asked, expected);
        // The order above would also hold if requests overlapped; this count shows that no two
        // were waiting for an answer together.
        QCOMPARE(fx.service.mostAwaitingAnswer(), 1);
        QCOMPARE(fx.read(QStringLiteral("Folder/Inner/y.txt")), QByteArray("y"));
        // The tree is declared after the fixture and so is destroyed before it. The engine is
        // stopped here, while both still exist.
        runTask(fx.engine->stop());
    }

    // Bodies that come in pieces and one content that fails: every other file lands
    // whole, and no partial file is left.
    void pullWithAFailingContent()
    {
        QTemporaryDir dir;
        MirrorFixture fx(dir.path());
        QVERIFY(fx.start());
        FakeMirrorTree tree(fx.service, QStringLiteral("d1"), QStringLiteral("root"));
        for (int folder = 0; folder < 3; ++folder) {
            const QString folderId = QStringLiteral("f%1").arg(folder);
            tree.addFolder(folderId, QStringLiteral("root"), QStringLiteral("Folder %1").arg(folder));
            for (int i = 0; i < 30; ++i) {
                // The length grows with the file number and the letter shifts with the folder.
                // File 7 of folder 1 is 2679 times "i", while file 7 of folder 0 is as long but
                // made of "h", so contents swapped between folders would show.
                tree.addFile(QStringLiteral("i%1-%2").arg(folder).arg(i), folderId,
                    QStringLiteral("file %1.bin").arg(i), QByteArray(2000 + 97 * i, char('a' + (i + folder) % 26)));
            }
        }
        // This is "Folder 1/file 7.bin", with files before and after it in the same folder, so the
        // pull has to carry on past the failure.
        tree.node(QStringLiteral("i1-7")).contentStatus = 500;
        fx.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [&tree](const RecordedRequest& request) {
                const FakeMirrorTree::Node& node = tree.node(request.params.value(QStringLiteral("itemId")));
                if (node.contentStatus != 200)
                    return FakeResponse::error(node.contentStatus, QStringLiteral("indisponible"));
                return FakeResponse::raw(200, node.content, "application/octet-stream").withChunks(300, 1);
            });
        // The pull as a whole must still report success although one content fails.
        QVERIFY(fx.startAndPull(tree));
        for (int folder = 0; folder < 3; ++folder) {
            for (int i = 0; i < 30; ++i) {
                const QString relative = QStringLiteral("Folder %1/file %2.bin").arg(folder).arg(i);
                const FakeMirrorTree::Node& node = tree.node(QStringLiteral("i%1-%2").arg(folder).arg(i));
                // The failed file is expected to read as empty. The other contents have at least
                // 2000 bytes, so an empty read cannot pass for one of them.
                QCOMPARE(fx.read(relative), node.contentStatus == 200 ? node.content : QByteArray());
            }
        }
        // Joining the listing lets one search find the suffix in any name.
        QVERIFY(!fx.listing().join(QLatin1Char('|')).contains(MirrorDownloader::partialSuffix));
        runTask(fx.engine->stop());
    }
};

KORVANE_TEST(ConcurrentDownloadTest)
#include "concurrent_download_test.moc"

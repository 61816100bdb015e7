#include "core/common/fire_and_forget.h"
#include "data_engine/db_connection.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/tables.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/mirror_fixture.h"
#include "sync/soak/soak_drive.h"
#include "sync/upload_crash_client.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>
#include <optional>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kPushDrive = QStringLiteral("d1");
const QString kPushRoot = QStringLiteral("root");

} // namespace

// A content update the service accepted is the version the next edit is made on, in the
// cached tree as in the mirror's journal, and across a restart: the user's next edit goes
// as an update, never as a conflict with the user's own push.
class PushedContentTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MirrorFixture> m_fx;
    std::unique_ptr<FakeMirrorTree> m_tree;
    std::unique_ptr<SyncJournalStore> m_outbox;
    std::unique_ptr<OutboxPushService> m_push;

    void pullAgain()
    {
        runTask(m_fx->engine->rescanAll(), 60000);
        QVERIFY(m_fx->settle());
    }
    void makePush()
    {
        m_outbox = std::make_unique<SyncJournalStore>(m_fx->database);
        m_push = std::make_unique<OutboxPushService>(*m_outbox, *m_fx->files, m_fx->clock);
        m_push->setContentBase(m_fx->engine.get());
    }
    int drain() { return runTask(m_push->drain(), 60000); }
    std::vector<SyncJournalData> entries(const QString& state)
    {
        std::vector<SyncJournalData> matching;
        for (SyncJournalData& entry : runTask(m_outbox->all())) {
            if (entry.state == state)
                matching.push_back(std::move(entry));
        }
        return matching;
    }
    std::vector<ConflictRow> conflicts()
    {
        return runTask(m_fx->database.run<std::vector<ConflictRow>>(
            [](DbConnection& db) { return db.select<ConflictRecordsTable>({}, QStringLiteral("\"id\" ASC")); }));
    }
    // The process ends where it stands: nothing the engine still held in memory (its
    // journal writes not yet run) reaches the disk.
    void kill()
    {
        m_fx->engine.reset();
        m_push.reset();
        m_fx->makeEngine();
        makePush();
    }
    void start()
    {
        QVERIFY(m_fx->startAndPull(*m_tree));
        // The pull's own writes leave the echo set.
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<MirrorFixture>(m_dir->path());
        QVERIFY(m_fx->start());
        m_tree = std::make_unique<FakeMirrorTree>(m_fx->service, kPushDrive, kPushRoot);
        m_tree->serveContentUpdates(m_fx->service);
        makePush();
    }
    void cleanup()
    {
        m_push.reset();
        if (m_fx->engine)
            runTask(m_fx->engine->stop());
        m_fx.reset();
        m_tree.reset();
        m_dir.reset();
    }

    // An edit, its push, then a second edit seen by a pull before the service's own
    // account of the push came in: as it stands, after a restart, after a kill that left
    // the push's record of the file unwritten, and after a push that read the file while
    // it was being written again.
    void nextEditAfterAPushIsAnUpdate_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("no restart") << "";
        QTest::newRow("restart") << "restart";
        QTest::newRow("kill before the journal write") << "kill";
        QTest::newRow("answer lost after the service stored it") << "lost";
        QTest::newRow("file written during its push") << "torn";
    }
    void nextEditAfterAPushIsAnUpdate()
    {
        QFETCH(QString, between);
        m_tree->addFile(QStringLiteral("a"), kPushRoot, QStringLiteral("a.txt"), "v1\n");
        start();
        const QString path = m_fx->local(QStringLiteral("a.txt"));
        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        pullAgain();
        QCOMPARE(entries(QStringLiteral("pending")).size(), std::size_t(1));

        QByteArray pushed = "v1\nmine\n";
        if (between == QLatin1String("torn")) {
            // The editor writes again while the request is open.
            FakeMirrorTree* tree = m_tree.get();
            MirrorFixture* fx = m_fx.get();
            auto puts = std::make_shared<int>(0);
            m_fx->service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:itemId/content"),
                [tree, fx, puts](const RecordedRequest& request) {
                    if (++*puts == 1)
                        fx->write(QStringLiteral("a.txt"), "v1\nmine\nwritten during the push\n");
                    const QString id = request.params.value(QStringLiteral("itemId"));
                    tree->replaceContent(id, request.body);
                    return FakeResponse::data(tree->itemJson(tree->node(id))).withDelay(20);
                });
        }
        if (between == QLatin1String("lost")) {
            // Stored, then the connection is cut before the answer: the entry waits.
            FakeMirrorTree* tree = m_tree.get();
            auto puts = std::make_shared<int>(0);
            m_fx->service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:itemId/content"),
                [tree, puts](const RecordedRequest& request) {
                    const QString id = request.params.value(QStringLiteral("itemId"));
                    tree->replaceContent(id, request.body);
                    ++*puts;
                    return FakeResponse::error(503, QStringLiteral("coupure"));
                });
            QCOMPARE(drain(), 0);
            QCOMPARE(*puts, 1);
            m_tree->serveContentUpdates(m_fx->service);
            m_fx->clock.advanceSecs(OutboxPushService::backoffFor(0, QString()).count() + 1);
            m_fx->service.clearLog();
        }
        if (between == QLatin1String("kill"))
            m_fx->engine->journalQueue().hold();
        QCOMPARE(drain(), 1);
        if (between == QLatin1String("lost"))
            QVERIFY(m_fx->service.requestsTo("PUT", QStringLiteral("/api/v1/drives/:d/items/:i/content")).isEmpty());
        if (between != QLatin1String("kill"))
            QVERIFY(m_fx->settle());
        QCOMPARE(m_tree->node(QStringLiteral("a")).content, pushed);
        const QString pushedHash = FakeMirrorTree::sha256(pushed);
        // The cached tree holds the version the service answered.
        const std::optional<DriveItem> cached = runTask(m_fx->cache->cachedItem(QStringLiteral("a")));
        QVERIFY(cached);
        QCOMPARE(cached->contentHash, std::optional(pushedHash));
        QCOMPARE(cached->currentVersion, qint64(2));

        if (between == QLatin1String("restart")) {
            runTask(m_fx->engine->stop());
            m_fx->makeEngine();
            makePush();
            start();
        } else if (between == QLatin1String("kill")) {
            kill();
            start();
        }
        if (between != QLatin1String("torn")) {
            QCOMPARE(runTask(m_fx->engine->baseHash(kPushDrive, path)), std::optional(pushedHash));
            m_fx->write(QStringLiteral("a.txt"), "v1\nmine\nand more of mine\n");
        }
        const QByteArray latest = m_fx->read(QStringLiteral("a.txt"));
        pullAgain();

        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("a.txt") });
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), latest);
        QVERIFY(conflicts().empty());
        QCOMPARE(entries(QStringLiteral("pending")).size(), std::size_t(1));
        QVERIFY(m_fx->uploads.uploads.isEmpty());

        QCOMPARE(drain(), 1);
        QCOMPARE(m_tree->node(QStringLiteral("a")).content, latest);
        QVERIFY(conflicts().empty());
        QVERIFY(entries(QStringLiteral("conflict")).empty());
        QCOMPARE(m_fx->listing(), QStringList { QStringLiteral("a.txt") });
    }

    // A pull that finds the user's edit still waiting, and another client's version on
    // the service, writes that version beside the file. When the edit's push is answered
    // while the copy is written, the file no longer waits to replace that version on the
    // service: taken for it, it was never brought up to date, nor sent again.
    void editPushedWhileItsConflictCopyIsWrittenIsBroughtUpToDate()
    {
        m_tree->addFile(QStringLiteral("a"), kPushRoot, QStringLiteral("a.txt"), "v1\n");
        start();
        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        pullAgain();
        QCOMPARE(entries(QStringLiteral("pending")).size(), std::size_t(1));
        m_tree->putDelayMs = 600;
        m_tree->contentDelayMs.insert(QStringLiteral("a"), 1500);
        fireAndForget(m_push->drain(), QStringLiteral("test"));
        QTRY_VERIFY_WITH_TIMEOUT(m_tree->node(QStringLiteral("a")).content == "v1\nmine\n", 10000);
        m_tree->replaceContent(QStringLiteral("a"), "v1\ntheirs\n");
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        pullAgain();
        QTRY_COMPARE_WITH_TIMEOUT(entries(QStringLiteral("done")).size(), std::size_t(1), 10000);
        m_tree->contentDelayMs.clear();
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        pullAgain();
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\ntheirs\n"));
        QVERIFY(entries(QStringLiteral("pending")).empty());
    }

    // The sync folder rolled back by a file-system snapshot while the application was
    // closed: the same folder (device and inode), older content. Nothing is deleted on the
    // service: a file made since comes back down, and an edit since, rolled back, goes as
    // the file's next version (the service keeps the later one in its history).
    void folderRolledBackDeletesNothing()
    {
        m_tree->addFile(QStringLiteral("a"), kPushRoot, QStringLiteral("a.txt"), "v1\n");
        start();
        const QString a = m_fx->local(QStringLiteral("a.txt"));
        const QDateTime snapshotTime = QFileInfo(a).lastModified();

        m_tree->addFile(QStringLiteral("b"), kPushRoot, QStringLiteral("b.txt"), "bravo\n");
        m_fx->clock.advanceMsecs(EchoSet::graceMs + 1);
        m_fx->write(QStringLiteral("a.txt"), "v1\nmine\n");
        pullAgain();
        QCOMPARE(drain(), 1);
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("bravo\n"));
        runTask(m_fx->engine->stop());

        QVERIFY(QFile::remove(m_fx->local(QStringLiteral("b.txt"))));
        m_fx->write(QStringLiteral("a.txt"), "v1\n");
        QFile rolledBack(a);
        QVERIFY(rolledBack.open(QIODevice::ReadWrite));
        QVERIFY(rolledBack.setFileTime(snapshotTime, QFileDevice::FileModificationTime));
        rolledBack.close();
        m_fx->makeEngine();
        makePush();
        start();
        drain();
        pullAgain();

        QVERIFY(m_fx->service.requestsTo("DELETE", QStringLiteral("/api/v1/drives/:d/items/:i")).isEmpty());
        QVERIFY(m_tree->contains(QStringLiteral("b")));
        QCOMPARE(m_fx->read(QStringLiteral("b.txt")), QByteArray("bravo\n"));
        QCOMPARE(m_fx->read(QStringLiteral("a.txt")), QByteArray("v1\n"));
        QCOMPARE(m_tree->node(QStringLiteral("a")).content, QByteArray("v1\n"));
        QCOMPARE(m_fx->listing(), (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
    }
};

// A new file of the sync folder the service refuses for its name: sent once, not again
// at every pull while it stays as it is, kept on this side, and counted where sync says
// what it could not do.
class RefusedUploadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameTheServiceRefusesIsKeptAndReported()
    {
        QTemporaryDir dir;
        FakeService service;
        QVERIFY(service.start());
        SoakDrive drive(service, QStringLiteral("d1"));
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        int refusals = 0;
        service.on("PUT", QStringLiteral("/api/v1/drives/d1/items/:itemId/children/:name/content"),
            [&refusals](const RecordedRequest&) {
                ++refusals;
                return FakeResponse::error(
                    400, QStringLiteral("Nom de fichier non accepte"), QStringLiteral("INVALID_NAME"));
            });
        UploadingMirrorClient client(dir.path(), service.baseUrl());
        QVERIFY(QDir().mkpath(client.syncRoot()));
        const QString path = QDir(client.syncRoot()).filePath(QStringLiteral("Rapport: version finale.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("le rapport");
        file.close();

        client.start();
        QVERIFY(waitUntil([&] { return refusals >= 1 && client.settled(); }, 30000));
        for (int pull = 0; pull < 5; ++pull) {
            runTask(client.engine->rescanAll(), 60000);
            QVERIFY(waitUntil([&] { return client.settled(); }, 30000));
        }
        QTest::qWait(300);
        QCOMPARE(refusals, 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("le rapport"));
        file.close();
        const QHash<QString, QString> refused = client.engine->refusedUploads();
        QCOMPARE(refused.keys(), QStringList { path });
        QVERIFY2(refused.value(path).contains(QStringLiteral("Nom de fichier non accepte")),
            qPrintable(refused.value(path)));

        // Given another name (which the watcher reports as a new file), it is no longer
        // the file refused.
        QVERIFY(QFile::rename(path, QDir(client.syncRoot()).filePath(QStringLiteral("Rapport - version finale.txt"))));
        QVERIFY(client.engine->refusedUploads().isEmpty());
    }

    // A restart remembers what the service refused: the same file is not sent again to be
    // refused once more, and still counts as not accepted. What the user did to it while
    // the application was closed (written again, renamed) sends it again.
    void refusalOutlivesRestart_data()
    {
        QTest::addColumn<QString>("whileClosed");
        QTest::addColumn<int>("refusalsAfter");
        QTest::addColumn<QString>("reportedName");
        QTest::newRow("left as it was") << QString() << 1 << QStringLiteral("a:b.txt");
        QTest::newRow("written again") << QStringLiteral("write") << 2 << QStringLiteral("a:b.txt");
        QTest::newRow("renamed") << QStringLiteral("rename") << 2 << QStringLiteral("a?b.txt");
    }
    void refusalOutlivesRestart()
    {
        QFETCH(QString, whileClosed);
        QFETCH(int, refusalsAfter);
        QFETCH(QString, reportedName);
        QTemporaryDir dir;
        FakeService service;
        QVERIFY(service.start());
        SoakDrive drive(service, QStringLiteral("d1"));
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        int refusals = 0;
        service.on("PUT", QStringLiteral("/api/v1/drives/d1/items/:itemId/children/:name/content"),
            [&refusals](const RecordedRequest&) {
                ++refusals;
                return FakeResponse::error(422, QStringLiteral("Nom refuse"), QStringLiteral("INVALID_NAME"));
            });
        QString path;
        {
            UploadingMirrorClient client(dir.path(), service.baseUrl());
            QVERIFY(QDir().mkpath(client.syncRoot()));
            path = QDir(client.syncRoot()).filePath(QStringLiteral("a:b.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("une ligne");
            file.close();
            client.start();
            QVERIFY(waitUntil([&] { return refusals == 1 && client.settled(); }, 30000));
            QCOMPARE(client.engine->refusedUploads().keys(), QStringList { path });
        }
        QString reported = path;
        if (whileClosed == QLatin1String("write")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write(" de plus");
        } else if (whileClosed == QLatin1String("rename")) {
            reported = QFileInfo(path).dir().filePath(reportedName);
            QVERIFY(QFile::rename(path, reported));
        }

        UploadingMirrorClient restarted(dir.path(), service.baseUrl());
        restarted.start();
        QVERIFY(waitUntil([&] { return refusals >= refusalsAfter && restarted.settled(); }, 30000));
        runTask(restarted.engine->rescanAll(), 60000);
        QVERIFY(waitUntil([&] { return restarted.settled(); }, 30000));
        QTest::qWait(300);
        QCOMPARE(refusals, refusalsAfter);
        QCOMPARE(restarted.engine->refusedUploads().keys(), QStringList { reported });
        QVERIFY(QFileInfo::exists(reported));
    }
};

KORVANE_TEST(PushedContentTest)
KORVANE_TEST(RefusedUploadTest)
#include "sent_changes_test.moc"

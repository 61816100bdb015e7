#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/outbox_push_service.h"
#include "services/network/http_client.h"
#include "support/fake_drive_tree.h"
#include "support/fake_service.h"
#include "support/one_core.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/soak/soak_drive.h"
#include "sync/sync_invariants.h"
#include "sync/upload_crash_client.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kills the child helper where it stopped and said so, so that what follows sees the
// state the kill point left.
void killWhenPaused(QProcess& child, int timeoutMs)
{
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QVERIFY(waitUntil(
        [&] {
            said += child.readAllStandardOutput();
            return said.contains("paused") || child.state() == QProcess::NotRunning;
        },
        timeoutMs));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished());
}

} // namespace

// Kill points of the sync cycle that the mirror's own crash test does not cover.
class SyncKillPointsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The process ends after the service committed the first of the outbox's uploads and
    // before its entry was marked done, the others waiting their turn. The next process
    // pushes it again and the others after it: the service ends with the user's bytes of
    // every file, the entries done and the items clean, the local files untouched.
    void killAfterUploadCommitBeforeOutboxDone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        const QString syncRoot = root.filePath(QStringLiteral("sync"));
        QVERIFY(QDir().mkpath(syncRoot));
        const QStringList names { QStringLiteral("notes.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt") };
        QHash<QString, QByteArray> written;
        for (const QString& name : names) {
            written.insert(name, QByteArrayLiteral("ce que l'utilisateur a écrit dans ") + name.toUtf8());
            QFile local(QDir(syncRoot).filePath(name));
            QVERIFY(local.open(QIODevice::WriteOnly));
            local.write(written.value(name));
            local.close();
        }

        QProcess child;
        child.start(QStringLiteral(KORVANE_OUTBOX_CRASH_HELPER), { dir.path() });
        killWhenPaused(child, 30000);
        if (QTest::currentTestFailed())
            return;

        // The restart: the service kept what it committed.
        FakeService service;
        QVERIFY(service.start());
        FakeDriveTree tree(QStringLiteral("d1"));
        const QString folder = tree.addFolder(tree.rootId(), QStringLiteral("Docs"));
        QStringList files;
        for (const QString& name : names)
            files.append(tree.addFile(folder, name, QStringLiteral("text/plain"), 3));
        const QString committed = QString::fromUtf8(contentOf(root.filePath(QStringLiteral("service_item.txt"))));
        QCOMPARE(committed, files.first());
        QCOMPARE(contentOf(root.filePath(QStringLiteral("service_content.bin"))), written.value(names.first()));
        tree.serve(service);
        tree.serveOutboxOperations(service);
        ManualClock clock;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        HttpClient http(options);
        AppDatabase database(root.filePath(QStringLiteral("korvane_files.sqlite")));
        SyncJournalStore journal(database);
        std::vector<SyncJournalData> outbox = runTask(journal.all());
        QCOMPARE(outbox.size(), size_t(names.size()));
        // One at a time: the first in flight, the others not yet taken.
        QCOMPARE(outbox.at(0).state, QStringLiteral("inflight"));
        QCOMPARE(outbox.at(1).state, QStringLiteral("pending"));
        QCOMPARE(outbox.at(2).state, QStringLiteral("pending"));

        FilesRemoteDatasource remote(http, clock);
        FilesRepositoryImpl repository(remote, clock);
        OutboxPushService push(journal, repository, clock);
        QCOMPARE(runTask(push.drain()), int(names.size()));

        outbox = runTask(journal.all());
        for (const SyncJournalData& entry : outbox)
            QCOMPARE(entry.state, QStringLiteral("done"));
        for (int i = 0; i < names.size(); ++i) {
            const std::optional<DriveItemRow> row = runTask(database.findItem(files.at(i)));
            QVERIFY(row);
            QCOMPARE(row->syncStatus, QStringLiteral("synced"));
            QCOMPARE(tree.contentOf(files.at(i)), written.value(names.at(i)));
        }
        const QStringList violations = syncInvariantViolations({
            .syncRoot = syncRoot,
            .driveId = tree.driveId(),
            .database = &database,
            .userBytes = written.values(),
        });
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The process ends in the middle of a batch of new files, the rest of them queued for
    // upload, on a machine with one core to share. After the restart the queue resumes
    // those and the mirror's look for unsent files finds them too: each file still reaches
    // the service once, and none waits in the outbox to be sent a second time as an edit.
    void killDuringUploadBatchSendsEachFileOnce()
    {
        const OneCore oneCore;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeService service;
        QVERIFY(service.start());
        SoakDrive drive(service, QStringLiteral("d1"));
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        // Slow enough that the files still queued at the restart are not all sent before
        // the mirror has looked for unsent files.
        drive.setUploadDelay(100);
        constexpr int files = 150;

        QProcess child;
        child.start(QStringLiteral(KORVANE_UPLOAD_CRASH_HELPER),
            { dir.path(), service.baseUrl().toString(), QString::number(files), QStringLiteral("8") });
        killWhenPaused(child, 60000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(drive.files().size() < files);

        UploadingMirrorClient restarted(dir.path(), service.baseUrl());
        restarted.start();
        QVERIFY(waitUntil([&] { return drive.files().size() >= files && restarted.settled(); }, 120000));
        // The pulls after the uploads, as the next cycles make them.
        runTask(restarted.engine->rescanAll());
        runTask(restarted.engine->rescanAll());
        const QStringList names = drive.files().keys();
        QCOMPARE(names.filter(QStringLiteral(" (")), QStringList());
        QCOMPARE(names.size(), files);
        QCOMPARE(drive.files().value(QStringLiteral("up-017.bin")), QByteArray("contenu 17"));

        // What the outbox would send next: a content update there is a file sent twice.
        SyncJournalStore outbox(*restarted.database);
        OutboxPushService push(outbox, *restarted.files, restarted.clock);
        runTask(push.drain());
        QCOMPARE(service.requestsTo("PUT", QStringLiteral("/api/v1/drives/d1/items/:id/content")).size(), 0);
        QCOMPARE(runTask(outbox.all()).size(), size_t(0));
    }

    // The process ends while a new file's upload is answered: the service stored the file
    // but the answer, and every record of it on this side, die with the process. After
    // the restart the task looks for its item before sending: the file is there once.
    void killAfterTheServiceStoredAnUploadSendsNothingTwice()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeService service;
        QVERIFY(service.start());
        SoakDrive drive(service, QStringLiteral("d1"));
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        // The first upload is stored at once and answered only after the kill.
        drive.setUploadDelay(60000);
        constexpr int files = 6;

        QProcess child;
        child.start(QStringLiteral(KORVANE_UPLOAD_CRASH_HELPER),
            { dir.path(), service.baseUrl().toString(), QString::number(files), QStringLiteral("0") });
        QVERIFY(child.waitForStarted());
        QVERIFY(waitUntil([&] { return drive.files().size() == 1; }, 30000));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(drive.files().size(), 1);

        drive.setUploadDelay(0);
        UploadingMirrorClient restarted(dir.path(), service.baseUrl());
        restarted.start();
        QVERIFY(waitUntil([&] { return drive.files().size() >= files && restarted.settled(); }, 60000));
        QTest::qWait(500); // a second copy would come now
        const QStringList names = drive.files().keys();
        QCOMPARE(names.filter(QStringLiteral(" (")), QStringList());
        QCOMPARE(names.size(), files);
    }

    // The process ended after x.txt's upload was claimed and before its request reached
    // the service, which holds the user's "x (1).txt" of the same bytes. After the
    // restart the task sends its own file rather than taking that sibling: two local
    // files standing for one item would cost the user one of them at the next pull.
    void anInterruptedUploadNeverTakesASiblingWithTheSameBytes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeService service;
        QVERIFY(service.start());
        SoakDrive drive(service, QStringLiteral("d1"));
        service.on("GET", QStringLiteral("/api/v1/capabilities"), FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), FakeResponse::data(QJsonObject {}));
        const QByteArray bytes("les memes octets");
        QString syncRoot;
        {
            UploadingMirrorClient first(dir.path(), service.baseUrl());
            syncRoot = first.syncRoot();
            QFile sibling(QDir(syncRoot).filePath(QStringLiteral("x (1).txt")));
            QVERIFY(sibling.open(QIODevice::WriteOnly) && sibling.write(bytes) == bytes.size());
            sibling.close();
            first.start();
            QVERIFY(waitUntil([&] { return drive.files().contains(QStringLiteral("x (1).txt")) && first.settled(); },
                30000));
        }
        const QString local = QDir(syncRoot).filePath(QStringLiteral("x.txt"));
        QFile copy(local);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        copy.close();
        {
            // What the ended process left: the task taken for running once.
            AppDatabase database(QDir(dir.path()).filePath(QStringLiteral("korvane.db")));
            UploadTaskStore store(database);
            UploadQueueCompanion row = UploadQueueCompanion::insert({ .id = QStringLiteral("t-x"),
                .driveId = QStringLiteral("d1"),
                .parentId = SoakDrive::rootId(),
                .fileName = QStringLiteral("x.txt"),
                .localPath = local,
                .createdAt = QDateTime::currentDateTimeUtc() });
            row.totalBytes = bytes.size();
            row.state = QStringLiteral("running");
            row.attempts = 1;
            row.onConflict = QStringLiteral("rename");
            runTask(store.enqueue(std::move(row)));
        }

        UploadingMirrorClient restarted(dir.path(), service.baseUrl());
        restarted.start();
        QVERIFY(waitUntil([&] { return drive.files().contains(QStringLiteral("x.txt")) && restarted.settled(); },
            30000));
        // The pulls after it find one item for each file.
        runTask(restarted.engine->rescanAll());
        runTask(restarted.engine->rescanAll());
        QCOMPARE(drive.files().keys(), (QStringList { QStringLiteral("x (1).txt"), QStringLiteral("x.txt") }));
        QCOMPARE(contentOf(local), bytes);
        QCOMPARE(contentOf(QDir(syncRoot).filePath(QStringLiteral("x (1).txt"))), bytes);
    }
};

KORVANE_TEST(SyncKillPointsTest)
#include "sync_kill_points_test.moc"

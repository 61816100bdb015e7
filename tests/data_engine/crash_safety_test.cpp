/*
 * Checks that a database file survives the death of the process writing to it. Each test starts a
 * helper program in a chosen mode, waits until it prints "paused", kills it, and then opens the
 * same file in this process. AppDatabase and the task stores show what the application would see,
 * while RawDb reads versions, tables and row counts directly. The child must be gone before the
 * file is opened here, since its locks and open transaction end with it.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/download_task_store.h"
#include "data_engine/upload_task_store.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

// A process killed in the middle of an upgrade or a batch leaves a file that opens at
// a consistent version, with nothing of the unfinished work.
class CrashSafetyTest : public QObject {
    Q_OBJECT

    static bool runUntilPaused(QProcess& child, const QStringList& arguments)
    {
        child.start(QStringLiteral(KORVANE_CRASH_HELPER), arguments);
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        // Output arrives in pieces, so it is gathered until the whole word is there: "pau"
        // followed by "sed" still counts. The 20 seconds bound each wait for output, not the loop
        // as a whole.
        while (!out.contains("paused")) {
            if (!child.waitForReadyRead(20000))
                return false;
            out += child.readAllStandardOutput();
        }
        // The kill gives the child no chance to commit, roll back or close its connection. Waiting
        // for the exit makes sure it no longer holds the file when the caller opens it.
        child.kill();
        return child.waitForFinished();
    }

private Q_SLOTS:
    void killedDuringUpgrade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        test::createVersion1(path);
        QProcess child;
        QVERIFY(runUntilPaused(child, { QStringLiteral("upgrade"), path }));
        {
            RawDb raw(path); // opening rolls back the interrupted upgrade
            QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 1);
            QCOMPARE(raw.tables(), (QStringList { "drive_items", "sync_states", "sync_journal" }));
            QVERIFY(!raw.columnsOf(QStringLiteral("sync_journal")).contains(QStringLiteral("next_try_at")));
        }
        AppDatabase db(path);
        // Waiting for a read makes sure the upgrade has finished before the raw checks. The item
        // i1 comes from createVersion1(), so finding it also shows that the old row was kept.
        const auto row = test::runTask(db.findItem(QStringLiteral("i1")));
        QVERIFY(row.has_value());
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
        QVERIFY(raw.columnsOf(QStringLiteral("sync_journal")).contains(QStringLiteral("next_try_at")));
        QCOMPARE(raw.tables().size(), 15);
    }

    void killedDuringBatch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        test::createVersion1(path);
        {
            // The file is brought to version 8 beforehand so that the child is stopped in its
            // batch and not in an upgrade.
            AppDatabase db(path);
            test::runTask(db.readSyncState(QStringLiteral("d1"))); // upgraded to 8
        }
        QProcess child;
        QVERIFY(runUntilPaused(child, { QStringLiteral("batch"), path, QStringLiteral("2000") }));
        AppDatabase db(path);
        const auto children = test::runTask(db.getChildren(QStringLiteral("d1"), QStringLiteral("none")));
        QVERIFY(children.empty());
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items WHERE id LIKE 'batch-%'")), 0);
        // The one row left is i1 from createVersion1(): only the batch is rolled back, not what
        // was committed earlier.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 1);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
    }

    // Transfers interrupted by a crash: the tasks that were running are queued again
    // at start, the partial download keeps its resume state, and a completion that had
    // not committed left nothing behind.
    void transfersResumeAfterCrash()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        QProcess child;
        QVERIFY(runUntilPaused(child, { QStringLiteral("transfers"), path }));

        AppDatabase db(path);
        ManualClock clock;
        UploadTaskStore uploads(db);
        DownloadTaskStore downloads(db, clock);
        QCOMPARE(test::runTask(uploads.recoverOnStartup()), 1);
        QCOMPARE(test::runTask(downloads.recoverOnStartup()), 1);

        const auto upload = test::runTask(uploads.nextQueued());
        QCOMPARE(upload->id, QStringLiteral("up-running"));
        QCOMPARE(upload->lastError, std::optional<QString>(QStringLiteral("earlier failure")));
        QCOMPARE(upload->sessionId, std::optional<QString>(QStringLiteral("session-1")));

        const auto download = test::runTask(downloads.nextQueued());
        QVERIFY(download);
        QCOMPARE(download->itemId, QStringLiteral("i1"));
        QCOMPARE(download->targetPath, QString(QLatin1String("")));
        QCOMPARE(download->transferredBytes, 6);
        const auto session = test::runTask(downloads.sessionFor(QStringLiteral("i1")));
        QVERIFY(session);
        QCOMPARE(session->tmpPath, QStringLiteral("/cache/a.txt.part"));
        QCOMPARE(session->bytesDone, 6);
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM cached_files")), 0);
        // A second recovery finds no running upload: the first one already requeued it, and
        // nextQueued() did not mark it as running.
        QCOMPARE(test::runTask(uploads.recoverOnStartup()), 0);
    }
};

KORVANE_TEST(CrashSafetyTest)
#include "crash_safety_test.moc"

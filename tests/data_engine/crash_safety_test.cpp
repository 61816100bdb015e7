#include "data_engine/app_database.h"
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
        while (!out.contains("paused")) {
            if (!child.waitForReadyRead(20000))
                return false;
            out += child.readAllStandardOutput();
        }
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
        const auto row = test::runTask(db.findItem(QStringLiteral("i1")));
        QVERIFY(row.has_value());
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 6);
        QVERIFY(raw.columnsOf(QStringLiteral("sync_journal")).contains(QStringLiteral("next_try_at")));
        QCOMPARE(raw.tables().size(), 13);
    }

    void killedDuringBatch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        test::createVersion1(path);
        {
            AppDatabase db(path);
            test::runTask(db.readSyncState(QStringLiteral("d1"))); // upgraded to 6
        }
        QProcess child;
        QVERIFY(runUntilPaused(child, { QStringLiteral("batch"), path, QStringLiteral("2000") }));
        AppDatabase db(path);
        const auto children = test::runTask(db.getChildren(QStringLiteral("d1"), QStringLiteral("none")));
        QVERIFY(children.empty());
        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items WHERE id LIKE 'batch-%'")), 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 1);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 6);
    }
};

KORVANE_TEST(CrashSafetyTest)
#include "crash_safety_test.moc"

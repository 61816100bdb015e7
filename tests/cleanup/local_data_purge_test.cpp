#include "cleanup_fixture.h"
#include "data_engine/database_error.h"
#include "services/cleanup/local_data_purge_service.h"
#include "services/cleanup/unsynced_work_changed_error.h"
#include "support/database_faults.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QHash>
#include <QTest>

namespace korvane::test {

class LocalDataPurgeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tables are emptied and counted, the mirror journal stays, the user is asked
    // with the counts of unsynced work while the mirror is paused, and the download
    // cache, which no row points at any more, goes too.
    void purgeCountsRowsAndKeepsTheMirrorJournal()
    {
        DatabaseFixture f;
        f.seed(1, 1);
        RecordingEngine engine;
        ScriptedConfirmation confirmation;
        confirmation.engine = &engine;
        LocalDataPurgeService purge(*f.store, f.preferences, f.paths, &engine);

        const LocalDataPurgeOutcome outcome = runTask(purge.purgeAll(confirmation));

        // 3 items, 2 journal entries, 2 uploads and one row in each of the nine others.
        QCOMPARE(outcome.deletedRows, 3 + 2 + 2 + 9);
        QCOMPARE(outcome.discarded, (UnsyncedLocalWork { 1, 1 }));
        QVERIFY(!outcome.declined);
        QVERIFY(outcome.downloadCacheCleared);
        QCOMPARE(confirmation.asked, QList<UnsyncedLocalWork> { (UnsyncedLocalWork { 1, 1 }) });
        QCOMPARE(confirmation.engineWasPaused, QList<bool> { true });
        QCOMPARE(engine.calls, (QStringList { "pause", "resume" }));
        const QHash<QString, qint64> counts = f.rowCounts();
        for (const QString& table : LocalDataPurgeService::purgedTables)
            QCOMPARE(counts.value(table), 0);
        QCOMPARE(counts.value("local_mirror_journal"), 1);
        QVERIFY(!f.preferences.contains(LocalDataPurgeService::lastDriveIdKey));
        QVERIFY(!QFileInfo::exists(QFileInfo(f.cacheFile()).absolutePath()));

        // Nothing left: nothing to ask, no row to count.
        const LocalDataPurgeOutcome again = runTask(purge.purgeAll(confirmation));
        QCOMPARE(again.deletedRows, 0);
        QCOMPARE(confirmation.asked.size(), 1);
    }

    // Every way the purge can stop leaves every table, the preference and the cache as
    // they were, and the mirror running again.
    void aStoppedPurgeChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the user keeps the work") << "declined";
        QTest::newRow("a new edit while asking") << "late edit";
        QTest::newRow("a failing delete") << "failing delete";
        QTest::newRow("the preference cannot be written") << "preference";
    }
    void aStoppedPurgeChangesNothing()
    {
        QFETCH(QString, how);
        DatabaseFixture f;
        f.seed(2, 0);
        RecordingEngine engine;
        ScriptedConfirmation confirmation;
        if (how == "declined")
            confirmation.answer = false;
        if (how == "late edit")
            confirmation.editWhileAsked = f.database.get();
        if (how == "failing delete") {
            // The last table refuses, after eleven tables were emptied in the transaction.
            refuseWrites(*f.database, QStringLiteral("hydration_states"), QStringLiteral("DELETE"),
                QStringLiteral("disque plein"));
        }
        LocalDataPurgeService purge(*f.store, f.preferences, f.paths, &engine);
        QHash<QString, qint64> before = f.rowCounts();
        if (how == "late edit")
            before["sync_journal"] += 1;
        if (how == "preference")
            f.preferences.setFailWrites(true);

        if (how == "declined") {
            QVERIFY(runTask(purge.purgeAll(confirmation)).declined);
        } else if (how == "late edit") {
            QVERIFY_THROWS_EXCEPTION(UnsyncedWorkChangedError, runTask(purge.purgeAll(confirmation)));
        } else if (how == "failing delete") {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(purge.purgeAll(confirmation)));
        } else {
            QVERIFY_THROWS_EXCEPTION(PreferencesError, runTask(purge.purgeAll(confirmation)));
        }

        QCOMPARE(confirmation.asked, QList<UnsyncedLocalWork> { (UnsyncedLocalWork { 2, 0 }) });
        QCOMPARE(f.rowCounts(), before);
        QCOMPARE(f.preferences.getString(LocalDataPurgeService::lastDriveIdKey), QStringLiteral("d1"));
        QVERIFY(QFileInfo::exists(f.cacheFile()));
        QCOMPARE(engine.calls, (QStringList { "pause", "resume" }));
    }

    void anEmptyDatabaseStillForgetsTheLastDrive()
    {
        DatabaseFixture f;
        // The first statement creates the file.
        runTask(f.store->unsentWork());
        f.preferences.setString(LocalDataPurgeService::lastDriveIdKey, "d1");
        RecordingEngine engine;
        engine.paused = true; // paused by the user: it stays so
        ScriptedConfirmation confirmation;
        LocalDataPurgeService purge(*f.store, f.preferences, f.paths, &engine);

        QCOMPARE(runTask(purge.purgeAll(confirmation)).deletedRows, 0);
        QVERIFY(confirmation.asked.isEmpty());
        QVERIFY(!f.preferences.contains(LocalDataPurgeService::lastDriveIdKey));
        QVERIFY(engine.calls.isEmpty());
    }

    void withoutADatabaseFileNoneIsCreated()
    {
        DatabaseFixture f;
        ScriptedConfirmation confirmation;
        LocalDataPurgeService purge(*f.store, f.preferences, f.paths, nullptr);
        QCOMPARE(runTask(purge.purgeAll(confirmation)).deletedRows, 0);
        QVERIFY(!QFileInfo::exists(f.databasePath()));
    }
};

KORVANE_TEST(LocalDataPurgeTest)

} // namespace korvane::test

#include "local_data_purge_test.moc"

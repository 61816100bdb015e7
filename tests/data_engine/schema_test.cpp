/*
 * Checks that opening a database file brings it to the current schema, whether the file is new,
 * older, current or marked with a later version. openAndRecord() opens the file through
 * AppDatabase, collects the statements the upgrade reports and closes it again; a RawDb connection
 * then inspects the tables, indexes and rows. The upgrade test is driven by a table of starting
 * versions with the statements expected from each. Two further tests cover what belongs to the
 * opening and not to the file: the foreign key setting and the way an error gets to the caller.
 */
#include "data_engine/account_tables.h"
#include "data_engine/app_database.h"
#include "data_engine/connection/open_executor_native.h"
#include "database_fixture.h"
#include "platform_adapter/fake_platform_paths.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

namespace {
// Compared whole, so the order counts. After the first three, which a version 1 file already has,
// the tables stand in the order in which the upgrade creates them.
const QStringList kAllTables { "drive_items", "sync_states", "sync_journal", "remote_snapshots", "conflict_records",
    "upload_queue", "download_queue", "upload_sessions_local", "download_sessions_local", "cached_files",
    "pinned_items", "hydration_states", "local_mirror_journal", "account_owner", "parked_rows" };
// In alphabetical order, which is not the order of creation.
const QStringList kAllIndexes { "idx_drive_items_parent", "idx_local_mirror_fingerprint", "idx_local_mirror_item" };

// Opens the file through the code under test and records the upgrade statements.
QStringList openAndRecord(const QString& path, const PlatformPaths* paths = nullptr)
{
    // The observer holds its own share of the list, so the list stays valid for as long as either
    // side needs it.
    auto recorded = std::make_shared<QStringList>();
    {
        // When paths is given it decides the location and the path argument is not used.
        auto db = paths ? std::make_unique<AppDatabase>(*paths) : std::make_unique<AppDatabase>(path);
        db->setMigrationObserver([recorded](const QString& sql) { recorded->append(sql); });
        // Reading the version is only a cheap first task: it cannot finish before the file is open
        // and upgraded. The observer has to be set before it, or the statements would go
        // unrecorded.
        test::runTask(db->run<int>([](DbConnection& c) { return c.userVersion(); }));
    }
    return *recorded;
}
} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFileInMissingFolder()
    {
        QTemporaryDir dir;
        FakePlatformPaths paths(dir.path());
        // Neither "a" nor "b" exists yet, so opening has to create both folders before SQLite can
        // create the file.
        paths.setApplicationSupportDir(dir.filePath(QStringLiteral("a/b")));
        const QString path = databasePath(paths);
        QCOMPARE(path, dir.filePath(QStringLiteral("a/b/korvane_files.sqlite")));
        openAndRecord(path, &paths);
        RawDb raw(path);
        QCOMPARE(raw.tables(), kAllTables);
        // The same indexes as a file upgraded from before the mirror journal.
        QCOMPARE(raw.indexes(), kAllIndexes);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
        for (const QString& table : kAllTables)
            QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
        QCOMPARE(raw.columnsOf(QStringLiteral("drive_items")),
            (QStringList { "id", "drive_id", "parent_id", "name", "kind", "size_bytes", "mime_type", "content_hash",
                "current_version", "scan_status", "dlp_status", "created_at", "updated_at", "remote_seq", "sync_status",
                "local_dirty", "is_trashed" }));
    }

    void upgrade_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("expectedStatements");
        // Each entry is a piece of text that the statement at the same position must contain.
        // Version 1 needs one ADD COLUMN fewer than version 5, because upload_queue is created in
        // this run and has its newest column from the start.
        QTest::newRow("version 1") << 1
                                   << QStringList { "remote_snapshots", "conflict_records", "upload_queue",
                                          "download_queue", "upload_sessions_local", "download_sessions_local",
                                          "cached_files", "pinned_items", "hydration_states", "local_mirror_journal",
                                          "idx_local_mirror_item", "idx_local_mirror_fingerprint", "ADD COLUMN",
                                          "account_owner", "parked_rows", "user_version",
                                          "idx_drive_items_parent" };
        // Two columns are missing here: next_try_at in sync_journal and on_conflict in
        // upload_queue.
        QTest::newRow("version 5") << 5
                                   << QStringList { "ADD COLUMN", "ADD COLUMN", "account_owner", "parked_rows",
                                          "user_version", "idx_drive_items_parent" };
        // The prepared file already has next_try_at, so only on_conflict is added.
        QTest::newRow("version 6") << 6
                                   << QStringList { "ADD COLUMN", "account_owner", "parked_rows", "user_version",
                                          "idx_drive_items_parent" };
        QTest::newRow("version 7") << 7
                                   << QStringList { "account_owner", "parked_rows", "user_version",
                                          "idx_drive_items_parent" };
        // Written by a build of this version before the parent index: it gets the index
        // without a version step.
        QTest::newRow("version 8") << 8 << QStringList { "idx_drive_items_parent" };
        // The tables are complete, so only the number is written, and it goes down from 9 to 8.
        QTest::newRow("version 9") << 9 << QStringList { "user_version", "idx_drive_items_parent" };
    }

    void upgrade()
    {
        QFETCH(int, from);
        QFETCH(QStringList, expectedStatements);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        // Version 5 is the base for all cases but version 1, which starts again from an empty
        // path. The later versions are made from it by adding what they had gained.
        test::createVersion5(path);
        if (from == 1) {
            QFile::remove(path);
            test::createVersion1(path);
        } else if (from != 5) {
            RawDb raw(path);
            raw.exec(QStringLiteral("ALTER TABLE sync_journal ADD COLUMN next_try_at INTEGER NULL"));
            // A file that a build of its version wrote has that version's tables.
            if (from >= 8) {
                raw.exec(account_tables::ownerTableSql());
                raw.exec(account_tables::parkedTableSql());
            }
            raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(from));
        }

        const QStringList statements = openAndRecord(path);
        // Checked before the loop, which indexes both lists by the same position.
        QCOMPARE(statements.size(), expectedStatements.size());
        for (int i = 0; i < statements.size(); ++i)
            QVERIFY2(statements[i].contains(expectedStatements[i]), qPrintable(statements[i]));

        RawDb raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")), 8);
        QCOMPARE(raw.tables(), kAllTables);
        QCOMPARE(raw.indexes(), kAllIndexes);
        // A folder's listing and the deletion of a folder's contents go through it.
        for (const QString& lookup : { QStringLiteral("SELECT * FROM drive_items WHERE drive_id = 'd' AND parent_id "
                                                      "= 'p' AND is_trashed = 0"),
                 QStringLiteral("SELECT id FROM drive_items WHERE parent_id IN ('p', 'q')") }) {
            // The index has to serve both lookups; if the planner chose a full scan, its plan
            // would not name the index.
            const QString plan = raw.queryPlan(lookup).join(QLatin1Char(' '));
            QVERIFY2(plan.contains(QLatin1String("idx_drive_items_parent")), qPrintable(plan));
        }
        QCOMPARE(raw.columnsOf(QStringLiteral("sync_journal")).last(), QStringLiteral("next_try_at"));
        // Left out from version 7 on, because the prepared file is marked as 7 or later without
        // getting that column, and the upgrade then does not add it.
        if (from < 7)
            QCOMPARE(raw.columnsOf(QStringLiteral("upload_queue")).last(), QStringLiteral("on_conflict"));
        // Existing rows stay; the new column is empty for them.
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM drive_items")), QStringList { "Old" });
        QCOMPARE(raw.column(QStringLiteral("SELECT next_try_at FROM sync_journal")), QStringList { "<null>" });
        // Opened again, the file is left as it is.
        QCOMPARE(openAndRecord(path), QStringList {});
    }

    void foreignKeysOnAtEveryOpening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        // SQLite keeps this setting per connection and not in the file, so a second opening of the
        // existing file must switch it on again.
        for (int opening = 0; opening < 2; ++opening) {
            AppDatabase db(path);
            const QString fk = test::runTask(db.run<QString>([](DbConnection& c) {
                QString value;
                c.query(QStringLiteral("PRAGMA foreign_keys"), {}, [&](Statement& s) { value = s.columnText(0); });
                return value;
            }));
            QCOMPARE(fk, QStringLiteral("1"));
        }
    }

    void openingErrorReachesTheCaller()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The constructor does not throw. The failure to open comes out of the first task, here a
        // simple lookup, as a DatabaseError.
        AppDatabase db(dir.filePath(QStringLiteral("file/db.sqlite"))); // a file where a folder should be
        QVERIFY_THROWS_EXCEPTION(DatabaseError, test::runTask(db.findItem(QStringLiteral("x"))));
    }
};

KORVANE_TEST(SchemaTest)
#include "schema_test.moc"

/*
 * Runs the local drive repository against a real SQLite file that is made anew for each test
 * function and each data row. Writes go through repository tasks, which runTask drives to their
 * end; results are then checked through the repository's own reads or through RawDb, which opens
 * the same file by its path and shows the stored texts. Items come from makeItem, and outbox
 * entries come either from markDirty or straight from SQL when a test needs a particular state.
 * init has to build the database before the repository, and cleanup takes them down in the
 * opposite order.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/download_state.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/drive_item_row_mapper.h"
#include "data_engine/local_drive_repository_impl.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/unused_files_repository.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

namespace {

// The name follows from the id, so "a" is stored as "a.txt"; the batch refresh test counts on that
// to tell an untouched row from a renamed one.
DriveItem makeItem(const QString& id, const QString& parent = QStringLiteral("p"))
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = id + QStringLiteral(".txt");
    item.parentId = parent;
    item.size = 12;
    item.mimeType = QStringLiteral("text/plain");
    // The two times differ so that a mapper swapping the columns would fail the comparison.
    item.createdAt = QDateTime::fromSecsSinceEpoch(1000);
    item.updatedAt = QDateTime::fromSecsSinceEpoch(2000);
    // Neither status is the one a missing or unknown text reads as (Pending and Unknown), so a
    // lost column cannot pass for a stored one.
    item.scanStatus = ScanStatus::ScanFailed;
    item.dlpStatus = DlpStatus::Flagged;
    item.contentHash = QStringLiteral("h");
    item.currentVersion = 3;
    item.syncStatus = ItemSyncStatus::Conflict; // not stored: the mapper's argument wins
    item.localDirty = true; // likewise
    item.shared = true; // not stored at all
    return item;
}

} // namespace

class LocalDriveRepositoryTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    // Declared ahead of m_repo, which is built on it, so that even implicit destruction takes the
    // repository down first.
    std::unique_ptr<AppDatabase> m_db;
    korvane::test::UnusedFilesRepository m_files;
    // No test in this class advances it, so rows stamped by the repository carry its start time,
    // 1700000000 seconds.
    ManualClock m_clock;
    std::unique_ptr<LocalDriveRepositoryImpl> m_repo;

    // Puts an outbox entry in place without the repository, so that a test can choose its state
    // freely. The op_id is built from both arguments, "a-pending" for instance, so a test uses
    // each pair of item and state once. The type is 'rename', which shows that open entries other
    // than content updates count as edits too.
    void journal(const QString& itemId, const QString& state)
    {
        RawDb raw(m_path);
        raw.exec(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, item_id, op_type, state, created_at) "
                                "VALUES ('%1-%2', 'd1', '%1', 'rename', '%2', 1)")
                     .arg(itemId, state));
    }

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        // The rows of a data-driven test share the function's name and therefore this path;
        // without the removal a row would meet the entries of the one before.
        QFile::remove(m_path);
        m_db = std::make_unique<AppDatabase>(m_path);
        m_repo = std::make_unique<LocalDriveRepositoryImpl>(*m_db, m_files, m_clock);
        // Some tests write through RawDb before they call the repository,
        // unsyncedLocalEditsWithoutRow among them, and need the tables to be there already.
        test::runTask(m_db->readSyncState(QStringLiteral("open"))); // create the file
    }
    void cleanup()
    {
        m_repo.reset();
        // Left to the next init, the old database would be destroyed only by the assignment there,
        // which comes after the file has been removed.
        m_db.reset();
    }

    void roundTripThroughTheMappers()
    {
        test::runTask(m_repo->upsertItem(makeItem(QStringLiteral("a"))));
        const auto cached = test::runTask(m_repo->cachedItem(QStringLiteral("a")));
        QVERIFY(cached);
        DriveItem expected = makeItem(QStringLiteral("a"));
        // upsertItem stores a row as synced and not dirty whatever the item says: makeItem hands
        // in Conflict and true, and Synced and false come back.
        expected.syncStatus = ItemSyncStatus::Synced;
        expected.localDirty = false;
        expected.shared = false;
        QCOMPARE(*cached, expected);
        // An unknown id is an empty result, not an exception.
        QVERIFY(!test::runTask(m_repo->cachedItem(QStringLiteral("nope"))));
    }

    void storedTextsReadWithFallbacks_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("dlp");
        QTest::addColumn<int>("sync");
        // Stored names are matched with regard to case, so each of these texts falls back: kind to
        // File, scan to Pending, dlp and sync to Unknown.
        QTest::newRow("upper-case texts") << "kind = 'FOLDER', scan_status = 'SCAN_FAILED', dlp_status = 'FLAGGED', "
                                             "sync_status = 'SYNCED'"
                                          << int(ItemKind::File) << int(ScanStatus::Pending) << int(DlpStatus::Unknown)
                                          << int(ItemSyncStatus::Unknown);
        QTest::newRow("nulls") << "scan_status = NULL, dlp_status = NULL, sync_status = 'error'" << int(ItemKind::File)
                               << int(ScanStatus::Pending) << int(DlpStatus::Unknown) << int(ItemSyncStatus::Error);
        // Written exactly as stored, a two-word name keeps its inner capital: 'scanFailed' is
        // read, 'SCAN_FAILED' above is not.
        QTest::newRow("stored names") << "kind = 'folder', scan_status = 'scanFailed', dlp_status = 'blocked', "
                                         "sync_status = 'conflict'"
                                      << int(ItemKind::Folder) << int(ScanStatus::ScanFailed) << int(DlpStatus::Blocked)
                                      << int(ItemSyncStatus::Conflict);
    }

    void storedTextsReadWithFallbacks()
    {
        QFETCH(QString, sql);
        test::runTask(m_repo->upsertItem(makeItem(QStringLiteral("a"))));
        // The fragment completes a SET clause without WHERE, which is enough because the table
        // holds this one row.
        RawDb(m_path).exec(QStringLiteral("UPDATE drive_items SET ") + sql);
        // The change was made behind the repository's back, so this read only passes if cachedItem
        // goes to the stored row and not to a copy kept from the upsert.
        const auto item = test::runTask(m_repo->cachedItem(QStringLiteral("a")));
        QTEST(int(item->kind), "kind");
        QTEST(int(item->scanStatus), "scan");
        QTEST(int(item->dlpStatus), "dlp");
        QTEST(int(item->syncStatus), "sync");
    }

    void watchFolderFollowsWrites()
    {
        auto live = m_repo->watchFolder(QStringLiteral("d1"), QStringLiteral("p"));
        QSignalSpy spy(live.get(), &LiveQueryBase::updated);
        // The first update carries the initial, still empty list. It has to be waited for here, or
        // the count of 2 below would not stand for that one plus the one caused by the write.
        QVERIFY(spy.wait());
        QVERIFY(live->value().isEmpty());
        test::runTask(m_repo->upsertItem(makeItem(QStringLiteral("a"))));
        // The new list is delivered before the writer resumes.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(live->value().size(), 1);
        QCOMPARE(live->value().first().id, QStringLiteral("a"));
        // The one-off read and the live query must agree on the content of the folder.
        const auto read = test::runTask(m_repo->readFolder(QStringLiteral("d1"), QStringLiteral("p")));
        QCOMPARE(read, live->value());
    }

    void markDirtyWritesBothOrNeither()
    {
        test::runTask(m_repo->markDirty(makeItem(QStringLiteral("a")), QStringLiteral("update_content"),
            QJsonObject { { QStringLiteral("localPath"), QStringLiteral("C:\\x\\a.txt") } }));
        RawDb raw(m_path);
        // The payload is compact JSON in which each backslash of the path is escaped, so the raw
        // string literal shows two for every one in C:\x\a.txt.
        QCOMPARE(raw.column(QStringLiteral("SELECT payload FROM sync_journal")),
            QStringList { R"({"localPath":"C:\\x\\a.txt"})" });
        // In SQL, joining with NULL gives NULL, so this one text also proves that none of the six
        // columns was left unset.
        QCOMPARE(raw.column(QStringLiteral("SELECT op_type || ' ' || item_id || ' ' || drive_id || ' ' || state || "
                                           "' ' || attempts || ' ' || created_at FROM sync_journal")),
            QStringList { "update_content a d1 pending 0 1700000000" });
        // The item came in with syncStatus Conflict; markDirty stores pending and the dirty flag 1
        // instead, joined here as "pending1".
        QCOMPARE(raw.column(QStringLiteral("SELECT sync_status || local_dirty FROM drive_items")),
            QStringList { "pending1" });
        QVERIFY(test::runTask(m_repo->hasUnsyncedLocalEdits(QStringLiteral("a"))));

        // An item that fails the integrity check leaves no journal entry behind.
        DriveItem broken = makeItem(QStringLiteral("b"));
        // Both times are taken away, one as an empty optional and one as an invalid date, to make
        // the row unacceptable.
        broken.createdAt.reset();
        broken.updatedAt = QDateTime();
        QVERIFY_THROWS_EXCEPTION(
            std::exception, test::runTask(m_repo->markDirty(broken, QStringLiteral("update_content"), QJsonObject {})));
        // The one entry is that of item "a" from the start of the test.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_journal")), 1);
    }

    // A content update already in the outbox reads the file when it goes: the same edit
    // seen again (by the watcher, or by a pull's look at the journal) adds none while it
    // still goes, one that failed for want of the network included. One in flight may
    // have read the file before the new write, and one refused for good goes no more.
    void editSeenAgainWhileItsUpdateStillGoes_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("underWay");
        // Includes the entry of the first markDirty: 1 means the second call added nothing, 2 that
        // it added an entry of its own.
        QTest::addColumn<int>("entriesAfter");
        QTest::newRow("pending") << "pending" << 0 << true << 1;
        QTest::newRow("failed, waiting for the network") << "failed" << 0 << true << 1;
        // Together with the row of five attempts this fixes the limit: a failed update still goes
        // after four, and no longer after five.
        QTest::newRow("failed, refused four times") << "failed" << 4 << true << 1;
        // The one row where the two answers part: the update is under way, yet the edit needs
        // another entry. A caller must not take hasContentUpdateUnderWay as the condition for
        // leaving out markDirty.
        QTest::newRow("in flight") << "inflight" << 0 << true << 2;
        QTest::newRow("refused for good") << "failed" << 5 << false << 2;
        QTest::newRow("done") << "done" << 0 << false << 2;
    }
    void editSeenAgainWhileItsUpdateStillGoes()
    {
        QFETCH(QString, state);
        QFETCH(int, attempts);
        const QJsonObject payload { { QStringLiteral("localPath"), QStringLiteral("/sync/a.txt") } };
        test::runTask(m_repo->markDirty(makeItem(QStringLiteral("a")), QStringLiteral("update_content"), payload));
        RawDb raw(m_path);
        raw.exec(QStringLiteral("UPDATE sync_journal SET state = '%1', attempts = %2").arg(state).arg(attempts));
        QTEST(test::runTask(m_repo->hasContentUpdateUnderWay(QStringLiteral("a"))), "underWay");
        test::runTask(m_repo->markDirty(makeItem(QStringLiteral("a")), QStringLiteral("update_content"), payload));
        QTEST(int(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_journal"))), "entriesAfter");
    }

    void unsyncedLocalEdits_data()
    {
        QTest::addColumn<bool>("dirtyRow");
        QTest::addColumn<QStringList>("journalStates");
        QTest::addColumn<bool>("expected");
        QTest::newRow("clean row, no journal") << false << QStringList {} << false;
        QTest::newRow("dirty row") << true << QStringList {} << true;
        QTest::newRow("only done and canceled") << false << QStringList { "done", "canceled" } << false;
        // One open entry among closed ones is enough. Pending, inflight and failed are open; done,
        // canceled and conflict are closed.
        QTest::newRow("pending") << false << QStringList { "done", "pending" } << true;
        QTest::newRow("inflight") << false << QStringList { "inflight" } << true;
        QTest::newRow("failed") << false << QStringList { "failed" } << true;
        QTest::newRow("conflict is not open") << false << QStringList { "conflict" } << false;
    }

    void unsyncedLocalEdits()
    {
        QFETCH(bool, dirtyRow);
        QFETCH(QStringList, journalStates);
        // The upsert leaves local_dirty at 0, so the row counts as edited only if the next
        // statement or a journal entry makes it so.
        test::runTask(m_repo->upsertItem(makeItem(QStringLiteral("a"))));
        if (dirtyRow)
            RawDb(m_path).exec(QStringLiteral("UPDATE drive_items SET local_dirty = 1"));
        for (const QString& state : journalStates)
            journal(QStringLiteral("a"), state);
        QFETCH(bool, expected);
        QCOMPARE(test::runTask(m_repo->hasUnsyncedLocalEdits(QStringLiteral("a"))), expected);

        // The batch refresh gives the same answer and leaves an edited row as it was,
        // while the other items of the batch are still written.
        DriveItem renamed = makeItem(QStringLiteral("a"));
        renamed.name = QStringLiteral("renamed.txt");
        // The result names the items that were passed over, not the ones written.
        const QSet<QString> edited
            = test::runTask(m_repo->refreshUnlessEdited({ renamed, makeItem(QStringLiteral("b")) }));
        QCOMPARE(edited, expected ? QSet<QString> { QStringLiteral("a") } : QSet<QString> {});
        RawDb raw(m_path);
        // With an open edit the names are a.txt and b.txt, without one renamed.txt and b.txt; b is
        // written in both cases.
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM drive_items ORDER BY id")),
            (QStringList {
                expected ? QStringLiteral("a.txt") : QStringLiteral("renamed.txt"), QStringLiteral("b.txt") }));
    }

    // The journal alone decides here: an open entry counts even when drive_items has no row for
    // the item.
    void unsyncedLocalEditsWithoutRow()
    {
        journal(QStringLiteral("ghost"), QStringLiteral("pending"));
        QVERIFY(test::runTask(m_repo->hasUnsyncedLocalEdits(QStringLiteral("ghost"))));
    }

    void recordDeleteConflict()
    {
        // In a fresh file these get the sequence numbers 1, 2 and 3. The conflict below refers to
        // 2, the latest entry that is still open; the done entry 3 is passed over although it is
        // newer.
        journal(QStringLiteral("a"), QStringLiteral("pending"));
        journal(QStringLiteral("a"), QStringLiteral("failed"));
        journal(QStringLiteral("a"), QStringLiteral("done"));
        // Two calls issued together store one conflict.
        auto first = m_repo->recordDeleteConflict(QStringLiteral("a"));
        auto second = m_repo->recordDeleteConflict(QStringLiteral("a"));
        test::runTask(std::move(first));
        test::runTask(std::move(second));
        RawDb raw(m_path);
        // The ifnull calls keep the two empty columns from turning the whole text into NULL; the
        // closing "--" shows that both are unset.
        QCOMPARE(raw.column(QStringLiteral("SELECT kind || ' ' || local_journal_seq || ' ' || resolution || ' ' || "
                                           "created_at || ' ' || ifnull(remote_seq, '-') || ifnull(resolved_at, '-') "
                                           "FROM conflict_records")),
            QStringList { "update_delete 2 pending 1700000000 --" });

        // Only a pending conflict stands in the way of a new one. Once the first is resolved, the
        // next call stores a second row, and that is the one counted.
        raw.exec(QStringLiteral("UPDATE conflict_records SET resolution = 'keep_local'"));
        test::runTask(m_repo->recordDeleteConflict(QStringLiteral("a")));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM conflict_records WHERE resolution = 'pending'")), 1);

        // Without any journal entry the conflict is still stored, with no sequence number to refer
        // to.
        test::runTask(m_repo->recordDeleteConflict(QStringLiteral("b")));
        QCOMPARE(raw.column(QStringLiteral("SELECT ifnull(local_journal_seq, 'null') FROM conflict_records "
                                           "WHERE item_id = 'b'")),
            QStringList { "null" });

        // Errors are dropped: the operation completes normally.
        raw.exec(QStringLiteral("DROP TABLE conflict_records"));
        test::runTask(m_repo->recordDeleteConflict(QStringLiteral("c")));
    }

    void cachedRootAndDelete()
    {
        QVERIFY(!test::runTask(m_repo->cachedRoot(QStringLiteral("d1"))));
        DriveItem root = makeItem(QStringLiteral("r"));
        // makeItem would otherwise place the item under "p". The lookup below is given only the
        // drive's id, so the row itself must show that it is the root.
        root.parentId.reset();
        root.kind = ItemKind::Folder;
        test::runTask(m_repo->upsertItem(root));
        QCOMPARE(test::runTask(m_repo->cachedRoot(QStringLiteral("d1")))->id, QStringLiteral("r"));
        test::runTask(m_repo->deleteItem(QStringLiteral("r")));
        QVERIFY(!test::runTask(m_repo->cachedRoot(QStringLiteral("d1"))));
    }

    void downloadStates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("running") << "running" << int(DownloadState::Running);
        QTest::newRow("canceled") << "canceled" << int(DownloadState::Canceled);
        // Text that matches no state exactly reads as Queued, be it wrong in case, empty or
        // spelled with a double l.
        QTest::newRow("upper case") << "DONE" << int(DownloadState::Queued);
        QTest::newRow("empty") << "" << int(DownloadState::Queued);
        QTest::newRow("misspelled") << "cancelled" << int(DownloadState::Queued);
    }

    void downloadStates()
    {
        QFETCH(QString, stored);
        QTEST(int(downloadStateFromDb(stored)), "expected");
        // Holds for every data row alike: each of these states must survive being written as its
        // name and read back.
        for (auto state : { DownloadState::Queued, DownloadState::Running, DownloadState::Paused, DownloadState::Failed,
                 DownloadState::Done, DownloadState::Canceled })
            QCOMPARE(downloadStateFromDb(downloadStateName(state)), state);
        // This form carries the type's name in front of the state.
        QCOMPARE(downloadStateText(DownloadState::Done), QStringLiteral("DownloadState.done"));
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so moc's output has to be
// included here, after the class.
KORVANE_TEST(LocalDriveRepositoryTest)
#include "local_drive_repository_test.moc"

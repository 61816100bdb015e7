/*
 * Checks that edits made to locally opened copies of drive files are noticed and queued for
 * sending back. A test tells the tracker which copy was opened and with which content hash,
 * changes the file on disk, then calls captureEdits() and reads the journal and conflict tables to
 * see what was recorded. The tracker, repository and stores work on one database, created afresh
 * for each test. What a capture records depends on the file's bytes, on the item's current hash in
 * the cache and on the account being followed.
 */
#include "core/common/clock.h"
#include "data_engine/account_state_store.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/tables.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/unused_files_repository.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

namespace {

// The ids, name, size and dates stay the same between calls, so two versions of an item differ by
// content hash alone.
DriveItem cachedFile(const QString& id, const QString& hash)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = QStringLiteral("rapport.docx");
    item.parentId = QStringLiteral("root");
    item.size = 5;
    item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    item.contentHash = hash;
    return item;
}

// Replaces the whole content and reports success only if every byte was accepted. Each save in the
// tests also changes the length, so a change shows in the size even when two writes fall within
// the same timestamp.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class WriteBackTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The repository, the stores and the tracker are all built on this database, so it has to be
    // created first in init().
    std::unique_ptr<AppDatabase> m_db;
    korvane::test::UnusedFilesRepository m_files;
    ManualClock m_clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    std::unique_ptr<LocalDriveRepositoryImpl> m_repo;
    std::unique_ptr<SyncJournalStore> m_journal;
    std::unique_ptr<ConflictRecordStore> m_conflicts;
    std::unique_ptr<CacheWriteBackTracker> m_tracker;
    QString m_copy;

    // Runs the query anew on each call, so a test sees the rows as they are at that moment; the
    // result has to be kept to compare several fields of one row.
    std::vector<SyncJournalTable::Row> journal() { return test::runTask(m_journal->all()); }
    std::vector<ConflictRecordsTable::Row> conflicts() { return test::runTask(m_conflicts->all()); }

private Q_SLOTS:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        // Any earlier file under that name is removed before opening, as leftover journal or
        // conflict rows would upset the exact counts.
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
        m_repo = std::make_unique<LocalDriveRepositoryImpl>(*m_db, m_files, m_clock);
        m_journal = std::make_unique<SyncJournalStore>(*m_db);
        m_conflicts = std::make_unique<ConflictRecordStore>(*m_db);
        m_tracker = std::make_unique<CacheWriteBackTracker>(*m_repo, *m_journal, m_clock);
        m_copy = m_dir.filePath(QStringLiteral("%1.docx").arg(QTest::currentTestFunction()));
        // Five bytes, in agreement with the size in the cached item.
        QVERIFY(writeBytes(m_copy, "first"));
        // The item has to be in the cache before its copy is tracked, since captures look it up
        // there.
        test::runTask(m_repo->upsertItem(cachedFile(QStringLiteral("i1"), QStringLiteral("AAA"))));
    }

    void cleanup()
    {
        // Torn down in reverse: the tracker uses the repository, and the repository uses the
        // database.
        m_tracker.reset();
        m_repo.reset();
        m_db.reset();
    }

    // Two captures asked for at once (the return to the foreground and a sync cycle)
    // queue an edit once; a later edit while that entry still waits rides on it (the
    // push reads the file as it then is) instead of sending the same bytes twice.
    void anEditIsQueuedOnceEvenByOverlappingCaptures()
    {
        // The hash is in lower case here while the cache holds "AAA". They must count as equal, or
        // the edit below would be taken for a conflict and the last check would fail.
        m_tracker->trackOpened(QStringLiteral("i1"), m_copy, QStringLiteral("aaa"));
        QVERIFY(m_tracker->followsLifecycle());
        // An opened but untouched copy yields nothing to send.
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 0);

        QVERIFY(writeBytes(m_copy, "second save"));
        // Both tasks are created before either is waited for, which is what makes the captures
        // overlap.
        QCoro::Task<int> foreground = m_tracker->captureEdits();
        QCoro::Task<int> cycle = m_tracker->captureEdits();
        const int first = test::runTask(std::move(foreground));
        const int second = test::runTask(std::move(cycle));
        QCOMPARE(first + second, 2); // one capture, its count seen by both callers
        QCOMPARE(journal().size(), std::size_t(1));
        // The edit is already recorded, so a further capture without a new save finds nothing.
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 0);

        QVERIFY(writeBytes(m_copy, "third save, longer"));
        // The later save counts as a captured edit, yet the journal still holds one entry: the
        // return value counts edits, not rows added.
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 1);
        const auto entries = journal();
        QCOMPARE(entries.size(), std::size_t(1));
        for (const auto& entry : entries) {
            QCOMPARE(entry.opType, CacheWriteBackTracker::kUpdateContent);
            // The payload names the file rather than carrying its bytes, which is why a waiting
            // entry can cover later saves.
            QCOMPARE(QJsonDocument::fromJson(entry.payload.toUtf8()).object().value(u"localPath").toString(), m_copy);
        }
        QVERIFY(conflicts().empty());
    }

    // The service moved on after the copy was opened: the edit is kept, but as a
    // pending conflict on its outbox entry, not as a plain update.
    void anEditedStaleCopyBecomesAConflict()
    {
        m_tracker->trackOpened(QStringLiteral("i1"), m_copy, QStringLiteral("AAA"));
        // The cached hash moves from AAA to BBB while the tracker still remembers AAA for the
        // copy. That difference marks the copy as stale.
        test::runTask(m_repo->upsertItem(cachedFile(QStringLiteral("i1"), QStringLiteral("BBB"))));
        QVERIFY(writeBytes(m_copy, "edited old copy"));

        QCOMPARE(test::runTask(m_tracker->captureEdits()), 1);
        const auto entries = journal();
        QCOMPARE(entries.size(), std::size_t(1));
        const auto found = conflicts();
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found.front().itemId, QStringLiteral("i1"));
        QCOMPARE(found.front().kind, QStringLiteral("update_update"));
        QCOMPARE(found.front().resolution, QStringLiteral("pending"));
        // The conflict points at the journal entry by its sequence number, tying the decision to
        // the very edit it concerns.
        QCOMPARE(found.front().localJournalSeq, std::optional<qint64>(entries.front().seq));
        const std::optional<DriveItem> item = test::runTask(m_repo->cachedItem(QStringLiteral("i1")));
        // The item is marked on both counts: dirty because a local edit exists, and in conflict
        // because that edit started from an older version.
        QVERIFY(item && item->localDirty);
        QCOMPARE(item->syncStatus, ItemSyncStatus::Conflict);

        // A further save of the same copy adds its edit, not a second conflict.
        QVERIFY(writeBytes(m_copy, "edited old copy again"));
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 1);
        QCOMPARE(conflicts().size(), std::size_t(1));
    }

    // A copy opened by one account and saved after another signed in, on an item both
    // reach: the edit waits for the account that opened it, never goes to the other's
    // outbox.
    void anEditBelongsToTheAccountThatOpenedTheFile()
    {
        AccountStateStore accounts(*m_db);
        // The account state in the database is switched before the tracker is told, here and at
        // each change below, so that the two agree when a capture runs.
        test::runTask(accounts.takeUp(QStringLiteral("u-a")));
        m_tracker->followAccount(QStringLiteral("u-a"));
        m_tracker->trackOpened(QStringLiteral("i1"), m_copy, QStringLiteral("AAA"));

        test::runTask(accounts.takeUp(QStringLiteral("u-b")));
        m_tracker->followAccount(QStringLiteral("u-b"));
        // The item is stored again for the second account with the same hash. Neither a missing
        // item nor a stale copy can then explain the missing capture, only the account.
        test::runTask(m_repo->upsertItem(cachedFile(QStringLiteral("i1"), QStringLiteral("AAA"))));
        QVERIFY(writeBytes(m_copy, "saved while b is signed in"));
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 0);
        QVERIFY(journal().empty());
        // The first account's tracked copy is not visible while another is followed, though it is
        // kept, as the return below shows.
        QVERIFY(!m_tracker->snapshot(QStringLiteral("i1")));

        test::runTask(accounts.takeUp(QStringLiteral("u-a")));
        m_tracker->followAccount(QStringLiteral("u-a"));
        // Back with the first account, the save made in the meantime is still recognised as an
        // edit and queued.
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 1);
        const auto entries = journal();
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(QJsonDocument::fromJson(entries.front().payload.toUtf8()).object().value(u"localPath").toString(),
            m_copy);
    }

    void filesGoneOrItemsLeftTheCacheAreForgotten()
    {
        m_tracker->trackOpened(QStringLiteral("i1"), m_copy, QStringLiteral("AAA"));
        // No file exists at this path, so there is nothing to compare later edits with and the
        // call leaves no snapshot.
        m_tracker->trackOpened(QStringLiteral("missing"), m_dir.filePath(QStringLiteral("nothing")), std::nullopt);
        QVERIFY(!m_tracker->snapshot(QStringLiteral("missing")));
        // The file stays on disk and is even edited afterwards, but without a cached item there is
        // nothing to attach the edit to. The capture then drops the tracking entry instead of
        // retrying it on every pass.
        test::runTask(m_repo->deleteItem(QStringLiteral("i1")));
        QVERIFY(writeBytes(m_copy, "saved after removal"));
        QCOMPARE(test::runTask(m_tracker->captureEdits()), 0);
        QVERIFY(!m_tracker->snapshot(QStringLiteral("i1")));
        QVERIFY(journal().empty());
    }
};

KORVANE_TEST(WriteBackTest)
#include "write_back_test.moc"

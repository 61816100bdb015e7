/*
 * Checks how transfer, cache, pin and hydration state is persisted, by driving the stores and then
 * looking at the result from two sides: through the stores' own reads, and through a RawDb opened
 * on the same SQLite path. The raw side also plants rows or column values that a scenario needs as
 * its starting point. Store calls return tasks, which runTask runs to a result before the next
 * step, so the order of statements in a test is the order of writes. Live queries react later and
 * are therefore awaited with waitUntil or a signal spy. Each test function gets a new database,
 * but all of them share one manual clock, so expected times are taken from that clock and not from
 * constants.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/cached_file_store.h"
#include "data_engine/download_task_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/pinned_item_store.h"
#include "data_engine/upload_task_store.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

namespace {

// State, priority, attempts and transferred bytes are left unset here, so a task enqueued from
// this companion shows the column defaults. The creation time comes from the caller because the
// upload store is built without a clock.
UploadQueueCompanion uploadTask(const QString& id, const QDateTime& createdAt)
{
    UploadQueueCompanion task = UploadQueueCompanion::insert({
        .id = id,
        .driveId = QStringLiteral("d1"),
        .parentId = QStringLiteral("folder"),
        .fileName = id + QStringLiteral(".bin"),
        .localPath = QStringLiteral("/home/lea/") + id + QStringLiteral(".bin"),
        .createdAt = createdAt,
    });
    task.totalBytes = 100;
    return task;
}

// Reduces rows to their ids in the order given, so one comparison checks both which rows came back
// and how they were sorted.
QStringList uploadIds(const std::vector<UploadTaskRow>& rows)
{
    QStringList ids;
    for (const UploadTaskRow& row : rows)
        ids << row.id;
    return ids;
}

// The drive is fixed to d1, so two requests with the same item id address the same task. The size
// can be varied to see what a second request changes.
DownloadRequest downloadRequest(const QString& itemId, qint64 size = 10)
{
    return DownloadRequest { .driveId = QStringLiteral("d1"),
        .itemId = itemId,
        .fileName = itemId + QStringLiteral(".txt"),
        .totalBytes = size };
}

} // namespace

// The transfer queues and the cache, pin and hydration tables on a real file.
class TransferCacheTablesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    // Declared after m_dir, so it is destroyed first and the database is closed before the
    // directory holding its file is removed.
    std::unique_ptr<AppDatabase> m_db;
    // Never reset between tests: the test object lives through the whole run, so advances made in
    // one function carry over into the next. Compare with nowUtc() or with a value saved earlier,
    // not with an absolute time.
    ManualClock m_clock;

private Q_SLOTS:
    // Qt Test runs this before each test function and, for data-driven ones, before each row. Rows
    // of one function share its name and so its path, which is why the file left by the previous
    // row has to be removed before the database is created.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QString::fromLatin1(QTest::currentTestFunction())));
        QFile::remove(m_path);
        m_db = std::make_unique<AppDatabase>(m_path);
    }
    // Lets go of the database after each test, so that the next init() does not remove a file that
    // is still open.
    void cleanup() { m_db.reset(); }

    // The file format other readers of the database rely on: each column's name, type,
    // NOT NULL, default and key position, in order.
    void fileFormat_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Each string reads as name, type, NOT NULL flag, default and key position, with "-" for
        // no default. For example "state TEXT 1 'queued' 0" is a required text column outside the
        // key; the quotes belong to the default because SQLite reports it as SQL text.
        QTest::newRow("upload_queue") << "upload_queue"
                                      << QStringList { "id TEXT 1 - 1", "drive_id TEXT 1 - 0", "parent_id TEXT 1 - 0",
                                             "file_name TEXT 1 - 0", "local_path TEXT 1 - 0",
                                             "total_bytes INTEGER 1 0 0", "transferred_bytes INTEGER 1 0 0",
                                             "state TEXT 1 'queued' 0", "priority INTEGER 1 0 0",
                                             "attempts INTEGER 1 0 0", "session_id TEXT 0 - 0", "op_id TEXT 0 - 0",
                                             "last_error TEXT 0 - 0", "created_at INTEGER 1 - 0" };
        QTest::newRow("download_queue") << "download_queue"
                                        << QStringList { "id TEXT 1 - 1", "drive_id TEXT 1 - 0", "item_id TEXT 1 - 0",
                                               "file_name TEXT 1 - 0", "target_path TEXT 1 - 0",
                                               "total_bytes INTEGER 1 0 0", "transferred_bytes INTEGER 1 0 0",
                                               "state TEXT 1 'queued' 0", "etag TEXT 0 - 0", "attempts INTEGER 1 0 0",
                                               "last_error TEXT 0 - 0", "created_at INTEGER 1 - 0" };
        QTest::newRow("upload_sessions_local")
            << "upload_sessions_local"
            << QStringList { "session_id TEXT 1 - 1", "upload_id TEXT 1 - 0", "received_bytes INTEGER 1 0 0",
                   "chunk_size INTEGER 1 0 0", "expires_at INTEGER 0 - 0", "status TEXT 1 'open' 0" };
        QTest::newRow("download_sessions_local")
            << "download_sessions_local"
            << QStringList { "item_id TEXT 1 - 1", "etag TEXT 0 - 0", "bytes_done INTEGER 1 0 0",
                   "total_bytes INTEGER 1 0 0", "tmp_path TEXT 1 - 0" };
        QTest::newRow("cached_files") << "cached_files"
                                      << QStringList { "item_id TEXT 1 - 1", "path TEXT 1 - 0", "size INTEGER 1 0 0",
                                             "content_hash TEXT 0 - 0", "pinned INTEGER 1 0 0",
                                             "encrypted INTEGER 1 0 0", "last_access_at INTEGER 1 - 0" };
        QTest::newRow("pinned_items") << "pinned_items"
                                      << QStringList { "item_id TEXT 1 - 1", "drive_id TEXT 1 - 0",
                                             "is_folder INTEGER 1 0 0", "pinned_at INTEGER 1 - 0" };
        QTest::newRow("hydration_states")
            << "hydration_states"
            << QStringList { "item_id TEXT 1 - 1", "state TEXT 1 'placeholder' 0", "cache_path TEXT 0 - 0",
                   "bytes_local INTEGER 1 0 0", "last_access_at INTEGER 0 - 0" };
        // The only composite key in the list: drive_id has key position 1 and local_path position
        // 2, so the same local path may occur once per drive.
        QTest::newRow("local_mirror_journal")
            << "local_mirror_journal"
            << QStringList { "drive_id TEXT 1 - 1", "local_path TEXT 1 - 2", "item_id TEXT 1 - 0",
                   "item_type TEXT 1 'file' 0", "local_size INTEGER 1 0 0", "local_mtime_ms INTEGER 1 0 0",
                   "server_content_hash TEXT 0 - 0", "baseline_verified INTEGER 1 1 0", "last_sync_at INTEGER 1 - 0" };
    }
    void fileFormat()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // The result is not used. The call makes the database do some work before the raw
        // connection inspects the file, as no store has been used in this test.
        test::runTask(m_db->readSyncState(QStringLiteral("d1")));
        RawDb raw(m_path);
        // Joining NULL with || would turn the whole line into NULL, hence the coalesce on the
        // default. The name notnull is quoted because SQLite also has it as an operator. A table
        // that does not exist yields no rows, so it fails the comparison instead of raising an
        // error.
        QCOMPARE(raw.column(QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                           "coalesce(dflt_value, '-') || ' ' || pk FROM pragma_table_info('%1')")
                                .arg(table)),
            columns);
    }

    void uploadQueueLifecycle()
    {
        UploadTaskStore store(*m_db);
        const QDateTime t0 = m_clock.nowUtc();
        // "b" and "a" are queued within the same second, "b" first.
        test::runTask(store.enqueue(uploadTask(QStringLiteral("b"), t0.addMSecs(100))));
        test::runTask(store.enqueue(uploadTask(QStringLiteral("a"), t0.addMSecs(900))));
        // Enqueued last but created a minute earlier, so it tells ordering by creation time apart
        // from ordering by insertion.
        test::runTask(store.enqueue(uploadTask(QStringLiteral("old"), t0.addSecs(-60))));

        const auto fresh = test::runTask(store.nextQueued());
        QVERIFY(fresh);
        QCOMPARE(fresh->id, QStringLiteral("old"));
        // None of these values was set by uploadTask(), so they show the column defaults arriving
        // in the row that is read back.
        QCOMPARE(fresh->state, QStringLiteral("queued"));
        QCOMPARE(fresh->transferredBytes, 0);
        QCOMPARE(fresh->priority, 0);
        QCOMPARE(fresh->attempts, 0);
        QVERIFY(!fresh->sessionId && !fresh->opId && !fresh->lastError);

        // The third argument is the error and the fourth the session. Once it is running, the task
        // is no longer offered by nextQueued(), which moves on to "b": it shares its second with
        // "a" but was enqueued first.
        test::runTask(store.setState(
            QStringLiteral("old"), QStringLiteral("running"), std::nullopt, QStringLiteral("session-1")));
        QCOMPARE(test::runTask(store.nextQueued())->id, QStringLiteral("b"));
        test::runTask(store.updateProgress(QStringLiteral("old"), 60));
        // No session is passed here, and the checks below still find session-1: leaving the
        // session out keeps the stored one. The progress of 60 also survives the change of state.
        test::runTask(store.setState(QStringLiteral("old"), QStringLiteral("failed"), QStringLiteral("Échec réseau")));
        test::runTask(store.setState(QStringLiteral("b"), QStringLiteral("done")));
        test::runTask(store.setState(QStringLiteral("a"), QStringLiteral("canceled")));

        auto all = test::runTask(store.loadAll());
        // The list runs newest first, the reverse of the queue: "a" and "b", which share a second,
        // come out in the opposite order to the one nextQueued() uses.
        QCOMPARE(uploadIds(all), (QStringList { "a", "b", "old" }));
        QCOMPARE(all[2].state, QStringLiteral("failed"));
        QCOMPARE(all[2].lastError, std::optional<QString>(QStringLiteral("Échec réseau")));
        QCOMPARE(all[2].sessionId, std::optional<QString>(QStringLiteral("session-1")));
        QCOMPARE(all[2].transferredBytes, 60);

        // A retry without an error clears the previous one and keeps the session.
        test::runTask(store.setState(QStringLiteral("old"), QStringLiteral("queued")));
        const auto retried = test::runTask(store.nextQueued());
        QCOMPARE(retried->id, QStringLiteral("old"));
        QVERIFY(!retried->lastError);
        QCOMPARE(retried->sessionId, std::optional<QString>(QStringLiteral("session-1")));

        // Two rows go, "b" (done) and "a" (canceled). The retried task is queued again and stays,
        // which the next step relies on.
        QCOMPARE(test::runTask(store.clearTerminal()), 2);
        test::runTask(store.setState(QStringLiteral("old"), QStringLiteral("failed"), QStringLiteral("x")));
        QCOMPARE(test::runTask(store.clearFailed()), 1);
        // The count is the number of rows removed, so deleting a task that clearFailed() has
        // already taken gives 0 and is not an error.
        QCOMPARE(test::runTask(store.deleteTask(QStringLiteral("old"))), 0);
        QVERIFY(test::runTask(store.loadAll()).empty());
    }

    void uploadWatchFollowsTheTable()
    {
        UploadTaskStore store(*m_db);
        auto live = store.watchAll();
        // The spy is attached before control returns to the event loop. wait() succeeds only for a
        // signal that arrives while it is waiting, so this also requires the first result to be
        // delivered after watchAll() has returned.
        QSignalSpy updated(live.get(), &LiveQueryBase::updated);
        QVERIFY(updated.wait());
        QVERIFY(live->value().empty());
        test::runTask(store.enqueue(uploadTask(QStringLiteral("u1"), m_clock.nowUtc())));
        QVERIFY(test::waitUntil([&] { return live->value().size() == 1; }));
        test::runTask(store.updateProgress(QStringLiteral("u1"), 5));
        // The condition is evaluated repeatedly while the query refreshes, so the check for an
        // empty list guards the access to element 0.
        QVERIFY(test::waitUntil([&] { return !live->value().empty() && live->value()[0].transferredBytes == 5; }));
    }

    void downloadQueueLifecycle()
    {
        DownloadTaskStore store(*m_db, m_clock);
        const QString taskId = test::runTask(store.enqueue(downloadRequest(QStringLiteral("i1"), 10)));
        // The id is computed from the drive and the item, not generated, and is compared as a
        // literal because stored rows are keyed by it: another encoding would no longer find
        // existing tasks.
        QCOMPARE(taskId, QStringLiteral("ZDE6aTE="));
        QCOMPARE(DownloadTaskStore::taskIdFor(QStringLiteral("é"), QStringLiteral("?>")), QStringLiteral("w6k6Pz4="));

        const auto created = test::runTask(store.taskById(taskId));
        QVERIFY(created);
        QCOMPARE(created->targetPath, QString(QLatin1String("")));
        QCOMPARE(created->state, QStringLiteral("queued"));
        QCOMPARE(created->totalBytes, 10);
        QCOMPARE(created->createdAt, m_clock.nowUtc());
        RawDb raw(m_path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM download_queue WHERE target_path = ''")), 1);

        // A run that failed for good, with progress and a previous copy.
        test::runTask(store.setState(taskId, DownloadState::Running));
        // There is no session row for i1 in this test. The progress still reaches the task, as the
        // 4 bytes checked after requeueing show.
        test::runTask(store.persistProgress(taskId, QStringLiteral("i1"), 4));
        test::runTask(store.recordFailedAttempt(taskId, 3, QStringLiteral("Délai dépassé"), DownloadState::Failed));
        // No WHERE clause is needed, as the table holds a single row. These values stand for the
        // earlier copy that a new request must not wipe out.
        raw.exec(QStringLiteral("UPDATE download_queue SET target_path = '/cache/i1', etag = 'e1'"));

        m_clock.advanceSecs(30);
        // Enqueueing a known item reuses its row. The state, attempts and error start over and the
        // size goes from 10 to 12, while the creation time, the 4 transferred bytes, the target
        // path and the etag stay.
        QCOMPARE(test::runTask(store.enqueue(downloadRequest(QStringLiteral("i1"), 12))), taskId);
        const auto requeued = test::runTask(store.taskById(taskId));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM download_queue")), 1);
        QCOMPARE(requeued->state, QStringLiteral("queued"));
        QCOMPARE(requeued->attempts, 0);
        QVERIFY(!requeued->lastError);
        QCOMPARE(requeued->totalBytes, 12);
        QCOMPARE(requeued->fileName, QStringLiteral("i1.txt"));
        // The clock has moved on by 30 seconds, so equality here proves that the old time was kept
        // and not written again.
        QCOMPARE(requeued->createdAt, created->createdAt);
        QCOMPARE(requeued->transferredBytes, 4);
        QCOMPARE(requeued->targetPath, QStringLiteral("/cache/i1"));
        QCOMPARE(requeued->etag, std::optional<QString>(QStringLiteral("e1")));

        // Queued within the same second: the order of queueing, not of the ids.
        m_clock.advanceSecs(-60);
        // The clock now stands 30 seconds before i1 was created (30 forward, then 60 back). Both
        // new tasks therefore come ahead of i1, which is still queued and would otherwise be
        // returned first.
        const QString zId = test::runTask(store.enqueue(downloadRequest(QStringLiteral("z"))));
        const QString aId = test::runTask(store.enqueue(downloadRequest(QStringLiteral("a"))));
        QCOMPARE(test::runTask(store.nextQueued())->id, zId);
        test::runTask(store.setState(zId, DownloadState::Done));
        QCOMPARE(test::runTask(store.nextQueued())->id, aId);
    }

    // The end of a download: the cached copy recorded, the task done and the resume
    // state gone, in one transaction.
    void downloadCompletion()
    {
        DownloadTaskStore downloads(*m_db, m_clock);
        const QString first = test::runTask(downloads.enqueue(downloadRequest(QStringLiteral("i1"))));
        const QString second = test::runTask(downloads.enqueue(downloadRequest(QStringLiteral("i2"))));
        // Both items get a session, so that its absence after completion is the work of complete()
        // and not of a session that never existed.
        for (const char* item : { "i1", "i2" }) {
            DownloadSessionsLocalCompanion session = DownloadSessionsLocalCompanion::insert(
                { .itemId = QString::fromLatin1(item), .tmpPath = QStringLiteral("/cache/%1.part").arg(item) });
            session.etag = QStringLiteral("e-old");
            session.bytesDone = 0;
            session.totalBytes = 10;
            test::runTask(downloads.upsertSession(session));
        }
        // One call updates two rows, the session's bytesDone and the task's transferredBytes,
        // which is why it takes both the task id and the item id.
        test::runTask(downloads.persistProgress(first, QStringLiteral("i1"), 7));
        QCOMPARE(test::runTask(downloads.sessionFor(QStringLiteral("i1")))->bytesDone, 7);
        QCOMPARE(test::runTask(downloads.taskById(first))->transferredBytes, 7);

        // i1 was pinned and cached before; i2 is new to the cache.
        RawDb raw(m_path);
        // The planted row differs from the coming result in path, size, hash and access time, so
        // each can be seen to change. Its pinned flag is the one value that has to survive.
        raw.exec(QStringLiteral("INSERT INTO cached_files (item_id, path, pinned, last_access_at) "
                                "VALUES ('i1', '/cache/old', 1, 1)"));
        m_clock.advanceSecs(5);
        test::runTask(downloads.complete({ .taskId = first,
            .itemId = QStringLiteral("i1"),
            .cachedPath = QStringLiteral("/cache/i1"),
            .size = 11,
            .etag = QStringLiteral("e1"),
            .contentHash = QStringLiteral("ABC") }));
        // A download may finish without an etag or a hash. The missing hash is stored as NULL,
        // which the query below prints as "-".
        test::runTask(downloads.complete({ .taskId = second,
            .itemId = QStringLiteral("i2"),
            .cachedPath = QStringLiteral("/cache/i2"),
            .size = 3,
            .etag = std::nullopt,
            .contentHash = std::nullopt }));

        // For i1 the fifth field is the pin: still 1, although the path, size and hash were
        // replaced. i2 gets a new row with the default 0. The last field is the clock's time in
        // whole seconds, not the planted 1.
        QCOMPARE(raw.column(QStringLiteral("SELECT item_id || ' ' || path || ' ' || size || ' ' || "
                                           "coalesce(content_hash, '-') || ' ' || pinned || ' ' || encrypted || ' ' || "
                                           "last_access_at FROM cached_files ORDER BY item_id")),
            (QStringList { QStringLiteral("i1 /cache/i1 11 ABC 1 0 %1").arg(m_clock.nowUtc().toSecsSinceEpoch()),
                QStringLiteral("i2 /cache/i2 3 - 0 0 %1").arg(m_clock.nowUtc().toSecsSinceEpoch()) }));
        const auto done = test::runTask(downloads.taskById(first));
        QCOMPARE(done->state, QStringLiteral("done"));
        QCOMPARE(done->targetPath, QStringLiteral("/cache/i1"));
        // Both counters take the size given to complete(): the total goes from 10 to 11 and the
        // progress from 7 to 11, so a finished task reads as fully transferred even if the
        // expected size was off.
        QCOMPARE(done->totalBytes, 11);
        QCOMPARE(done->transferredBytes, 11);
        QCOMPARE(done->etag, std::optional<QString>(QStringLiteral("e1")));
        QVERIFY(!done->lastError);
        QVERIFY(!test::runTask(downloads.sessionFor(QStringLiteral("i1"))));
        QVERIFY(!test::runTask(downloads.sessionFor(QStringLiteral("i2"))));
        // Nothing in this test writes upload sessions, so a row here would mean that download
        // state had ended up in the upload table.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM upload_sessions_local")), 0);
    }

    void cacheFreshness_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<bool>("fresh");
        const std::optional<QString> none;
        const std::optional<QString> empty = QString(QLatin1String(""));
        const std::optional<QString> lower = QStringLiteral("abc123");
        const std::optional<QString> upper = QStringLiteral("ABC123");
        // Without an expected hash any copy counts as fresh. With one, a copy that has no stored
        // hash is stale, and the comparison ignores case: abc123 matches ABC123 but not abc124.
        QTest::newRow("no expectation, no hash") << none << none << true;
        QTest::newRow("empty expectation") << lower << empty << true;
        QTest::newRow("expectation, no hash") << none << lower << false;
        QTest::newRow("expectation, empty hash") << empty << lower << false;
        QTest::newRow("same hash, other case") << lower << upper << true;
        QTest::newRow("other hash") << lower << std::optional<QString>(QStringLiteral("abc124")) << false;
    }
    void cacheFreshness()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QString>, expected);
        QFETCH(bool, fresh);
        QCOMPARE(CachedFileStore::isFresh(stored, expected), fresh);
    }

    // A cache hit needs the row, the file on disk and a fresh copy; only a hit renews
    // the access time.
    void cachedPathLookup()
    {
        CachedFileStore cache(*m_db, m_clock);
        // Only the file's presence matters to the lookup, so nothing is written to it. Rows i1 and
        // i2 both point to it.
        const QString onDisk = m_dir.filePath(QStringLiteral("cached-i1.bin"));
        QFile file(onDisk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RawDb raw(m_path);
        // As in fileFormat(), the database is used once before the raw connection writes to its
        // tables, because no store call has run yet.
        test::runTask(m_db->readSyncState(QStringLiteral("d1")));
        raw.exec(
            QStringLiteral("INSERT INTO cached_files (item_id, path, content_hash, last_access_at) "
                           "VALUES ('i1', '%1', 'abc', 1), ('i2', '%1', NULL, 1), ('gone', '/no/such/file', NULL, 1)")
                .arg(onDisk));
        m_clock.advanceSecs(100);
        const QString accessTimes
            = QStringLiteral("SELECT item_id || '=' || last_access_at FROM cached_files ORDER BY item_id");
        const QStringList untouched = raw.column(accessTimes);

        // Four misses, each for its own reason: a row whose file is absent, no row, a different
        // hash, and an expected hash where none is stored. The access times are compared after all
        // four, so a renewal by any of them would show.
        QVERIFY(!test::runTask(cache.cachedPath(QStringLiteral("gone"))));
        QVERIFY(!test::runTask(cache.cachedPath(QStringLiteral("unknown"))));
        QVERIFY(!test::runTask(cache.cachedPath(QStringLiteral("i1"), QStringLiteral("abd"))));
        QVERIFY(!test::runTask(cache.cachedPath(QStringLiteral("i2"), QStringLiteral("abc"))));
        QCOMPARE(raw.column(accessTimes), untouched);

        // i2 has no stored hash but is a hit when no hash is asked for. i1 is found with "ABC"
        // although "abc" is stored. "gone" keeps its 1 because it was never a hit.
        QCOMPARE(test::runTask(cache.cachedPath(QStringLiteral("i2"))), std::optional<QString>(onDisk));
        QCOMPARE(test::runTask(cache.cachedPath(QStringLiteral("i1"), QStringLiteral("ABC"))),
            std::optional<QString>(onDisk));
        const QString now = QString::number(m_clock.nowUtc().toSecsSinceEpoch());
        QCOMPARE(raw.column(accessTimes), (QStringList { "gone=1", "i1=" + now, "i2=" + now }));
    }

    void pinAndUnpin()
    {
        PinnedItemStore pins(*m_db, m_clock);
        CachedFileStore cache(*m_db, m_clock);
        test::runTask(pins.pin(QStringLiteral("f1"), QStringLiteral("d1"), false));
        m_clock.advanceSecs(1);
        test::runTask(pins.pin(QStringLiteral("folder"), QStringLiteral("d1"), true));
        test::runTask(pins.pin(QStringLiteral("other"), QStringLiteral("d2"), false));
        QVERIFY(test::runTask(pins.isPinned(QStringLiteral("f1"))));
        // f1 and the folder belong to d1; the third pin belongs to d2 and must not be counted.
        QCOMPARE(test::runTask(pins.pinnedItemIds(QStringLiteral("d1"))).size(), 2);

        RawDb raw(m_path);
        raw.exec(QStringLiteral("INSERT INTO cached_files (item_id, path, last_access_at) VALUES "
                                "('f1', '/c/f1', 1), ('loose', '/c/loose', 1)"));
        test::runTask(cache.setPinned(QStringLiteral("f1"), true));
        // setPinned() changes existing rows only. For an item that is not cached it does nothing,
        // so the count below stays at 2 and no row without a real path appears.
        test::runTask(cache.setPinned(QStringLiteral("not cached"), true));
        test::runTask(cache.setPinned(QStringLiteral("loose"), true));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM cached_files")), 2);

        // Pinning again rewrites the row.
        m_clock.advanceSecs(1);
        test::runTask(pins.pin(QStringLiteral("f1"), QStringLiteral("d3"), true));
        QCOMPARE(raw.column(QStringLiteral("SELECT drive_id || ' ' || is_folder || ' ' || pinned_at FROM pinned_items "
                                           "WHERE item_id = 'f1'")),
            QStringList { QStringLiteral("d3 1 %1").arg(m_clock.nowUtc().toSecsSinceEpoch()) });

        // unpin() returns the drive stored with the pin, here d3 from the second pin() and not the
        // original d1. An item that was not pinned gives no value.
        QCOMPARE(test::runTask(pins.unpin(QStringLiteral("f1"))), std::optional<QString>(QStringLiteral("d3")));
        QVERIFY(!test::runTask(pins.isPinned(QStringLiteral("f1"))));
        // An item without a pin still loses the flag of its cached copy.
        QVERIFY(!test::runTask(pins.unpin(QStringLiteral("loose"))));
        QCOMPARE(raw.column(QStringLiteral("SELECT item_id || '=' || pinned FROM cached_files ORDER BY item_id")),
            (QStringList { "f1=0", "loose=0" }));
        // f1 left d1's list when it was pinned again under d3, and then d3's list when it was
        // unpinned, so only the folder remains.
        QCOMPARE(test::runTask(pins.pinnedItemIds(QStringLiteral("d1"))), QStringList { "folder" });
        QVERIFY(test::runTask(pins.pinnedItemIds(QStringLiteral("d3"))).isEmpty());
    }

    void pinnedListsFollowTheTables()
    {
        PinnedItemStore pins(*m_db, m_clock);
        auto rows = pins.watchPinned();
        auto details = pins.watchPinnedDetailed();
        // Both lists must have delivered their first result before anything is pinned, as value()
        // is read from here on.
        QVERIFY(test::waitUntil([&] { return rows->hasValue() && details->hasValue(); }));

        test::runTask(pins.pin(QStringLiteral("first"), QStringLiteral("d1"), false));
        test::runTask(pins.pin(QStringLiteral("second"), QStringLiteral("d1"), true)); // same second
        QVERIFY(test::waitUntil([&] { return rows->value().size() == 2 && details->value().size() == 2; }));
        // Newest pin first: the clock did not move between the two calls, and the later one still
        // comes ahead.
        QCOMPARE(rows->value()[0].itemId, QStringLiteral("second"));
        QCOMPARE(details->value()[0].itemId, QStringLiteral("second"));
        // No drive item with this id exists yet. The pin is listed all the same, without a name,
        // and displayName() falls back to the item id.
        QVERIFY(!details->value()[0].name);
        QCOMPARE(details->value()[0].displayName(), QStringLiteral("second"));
        QCOMPARE(details->value()[0].isFolder, true);
        QCOMPARE(details->value()[0].pinnedAt, m_clock.nowUtc());

        // Taken after both pins have arrived, so that an emission from here on can only come from
        // the item written next.
        const quint64 rowEmissions = rows->emissions();
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = QStringLiteral("second"),
            .driveId = QStringLiteral("d1"),
            .name = QStringLiteral("Photos"),
            .kind = QStringLiteral("folder"),
            .createdAt = m_clock.nowUtc(),
            .updatedAt = m_clock.nowUtc() });
        test::runTask(m_db->upsertItem(item));
        QVERIFY(test::waitUntil(
            [&] { return details->value()[0].name == std::optional<QString>(QStringLiteral("Photos")); }));
        QCOMPARE(details->value()[0].displayName(), QStringLiteral("Photos"));
        // The item's name matters to the detailed list alone; the plain list must not emit again.
        // The count is read after the detailed list has reacted, so the change has already been
        // through the live queries by then.
        QCOMPARE(rows->emissions(), rowEmissions);
    }

    void hydrationStates()
    {
        HydrationStateStore hydration(*m_db);
        QVERIFY(!test::runTask(hydration.stateOf(QStringLiteral("f1"))));
        // True means that hydration may go ahead. It is returned for an item without a row, which
        // creates one, and again while the item is already hydrating, so a repeated start is
        // accepted.
        QVERIFY(test::runTask(hydration.beginHydration(QStringLiteral("f1"))));
        QVERIFY(test::runTask(hydration.beginHydration(QStringLiteral("f1"))));
        QCOMPARE(test::runTask(hydration.stateOf(QStringLiteral("f1"))),
            std::optional<QString>(QStringLiteral("hydrating")));
        RawDb raw(m_path);
        // A new row has no cache path, 0 local bytes and no access time, printed as "-0-". The
        // coalesce calls keep the NULLs from blanking the whole string.
        QCOMPARE(raw.column(QStringLiteral("SELECT coalesce(cache_path, '-') || bytes_local || "
                                           "coalesce(last_access_at, '-') FROM hydration_states")),
            QStringList { "-0-" });

        raw.exec(QStringLiteral("UPDATE hydration_states SET state = 'hydrated'"));
        // A hydrated item is refused and its state is left alone, so starting again cannot turn a
        // finished copy back into one in progress.
        QVERIFY(!test::runTask(hydration.beginHydration(QStringLiteral("f1"))));
        QCOMPARE(
            test::runTask(hydration.stateOf(QStringLiteral("f1"))), std::optional<QString>(QStringLiteral("hydrated")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included here, after
// the class definition, for its meta-object code to be compiled.
KORVANE_TEST(TransferCacheTablesTest)
#include "transfer_cache_tables_test.moc"

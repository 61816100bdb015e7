/*
 * Checks when a watched query runs again and what its value is afterwards, along with how combined
 * writes and closing behave. Writes and queries are issued from the test thread, and runTask()
 * waits for their result or passes on their exception. A live query announces each new value
 * through its updated signal, which the tests count with QSignalSpy. Since announcements arrive
 * separately from the write's own result, drain() must come between a write and a check of the
 * count.
 */
#include "data_engine/app_database.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

using namespace korvane;

namespace {
// Builds a file row on drive d1 with fixed times. The parent decides whether the row belongs to
// folder p, which the watches on children look at.
DriveItemsCompanion item(const QString& id, const QString& parent, const QString& name)
{
    auto row = DriveItemsCompanion::insert({ .id = id,
        .driveId = QStringLiteral("d1"),
        .name = name,
        .kind = QStringLiteral("file"),
        .createdAt = QDateTime::fromSecsSinceEpoch(1),
        .updatedAt = QDateTime::fromSecsSinceEpoch(2) });
    row.parentId = parent;
    return row;
}
} // namespace

// Watched selects re-run once per committed write to a table they read.
class LiveQueryTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, which closes the file before its
    // directory is removed.
    std::unique_ptr<AppDatabase> m_db;

    // Issues a no-op statement and waits for it: every announcement queued before has
    // then been delivered.
    void drain()
    {
        test::runTask(m_db->run<int>([](DbConnection&) { return 0; }));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The rows of one function
    // share a file name, so the file is removed to start each row on an empty database; cleanup()
    // has closed it by then.
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
    }
    void cleanup() { m_db.reset(); }

    void emitsOncePerCommittedWrite_data()
    {
        // The write column picks the case in the switch of the test. The expected emissions leave
        // out the first one, which every watch makes on its own.
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("expectedEmissions");
        QTest::newRow("single upsert") << 0 << 1;
        QTest::newRow("batch of 300 upserts") << 1 << 1;
        QTest::newRow("unrelated table") << 2 << 0;
        QTest::newRow("rolled back transaction") << 3 << 0;
        QTest::newRow("write that changes another folder") << 4 << 1;
        QTest::newRow("delete of every row") << 5 << 1;
    }

    void emitsOncePerCommittedWrite()
    {
        QFETCH(int, write);
        QFETCH(int, expectedEmissions);
        // The seed gives the watch one row to start from, and gives the delete case something to
        // remove.
        test::runTask(m_db->upsertItem(item(QStringLiteral("seed"), QStringLiteral("p"), QStringLiteral("s"))));
        auto live = m_db->watchChildren(QStringLiteral("d1"), QStringLiteral("p"));
        QSignalSpy spy(live.get(), &LiveQueryBase::updated);
        drain();
        QCOMPARE(spy.count(), 1); // the first emission
        QCOMPARE(live->value().size(), std::size_t(1));

        switch (write) {
        case 0:
            test::runTask(m_db->upsertItem(item(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("a"))));
            break;
        // The 300 rows go through one upsertItems() call, hence one commit and one emission rather
        // than 300.
        case 1: {
            std::vector<DriveItemsCompanion> rows;
            for (int i = 0; i < 300; ++i)
                rows.push_back(item(QStringLiteral("b%1").arg(i), QStringLiteral("p"), QStringLiteral("b")));
            test::runTask(m_db->upsertItems(std::move(rows)));
            break;
        }
        case 2:
            test::runTask(m_db->readSyncState(QStringLiteral("d1")));
            break;
        // The first upsert is valid and the empty companion then throws, so row c is rolled back
        // with the transaction and nothing is announced.
        case 3:
            QVERIFY_THROWS_EXCEPTION(InvalidDataError, test::runTask(m_db->transaction<void>([](DbConnection& c) {
                c.upsert<DriveItemsTable>(item(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("c")));
                c.upsert<DriveItemsTable>(DriveItemsCompanion());
            })));
            break;
        // Row x lies outside the watched folder, yet an emission is expected: re-runs are decided
        // by table, not by whether the result changed.
        case 4:
            test::runTask(m_db->upsertItem(item(QStringLiteral("x"), QStringLiteral("other"), QStringLiteral("x"))));
            break;
        case 5:
            test::runTask(m_db->run<int>([](DbConnection& c) { return c.deleteWhere<DriveItemsTable>({}); }));
            break;
        }
        drain();
        // The count includes the first emission: a single upsert gives 1 + 1 = 2, a rolled back
        // transaction 1 + 0 = 1.
        QCOMPARE(spy.count(), 1 + expectedEmissions);
        // The seed and the 300 rows of the batch.
        if (write == 1)
            QCOMPARE(live->value().size(), std::size_t(301));
        // The table is read afresh here, because the watch did not re-run and its value would
        // still show one row even if c had been stored.
        if (write == 3) {
            const auto rows = test::runTask(m_db->getChildren(QStringLiteral("d1"), QStringLiteral("p")));
            QCOMPARE(rows.size(), std::size_t(1)); // nothing of the failed transaction
        }
    }

    // A destroyed watch is never re-run, while a live one on the same table still sees
    // the write.
    void stopsWhenDestroyed()
    {
        // The counter is shared with the query so that it can still be read after the watch is
        // destroyed, and atomic because the query runs on the database's worker.
        auto reruns = std::make_shared<std::atomic<int>>(0);
        auto stopped
            = m_db->watch<int>({ QStringLiteral("drive_items") }, [reruns](DbConnection&) { return ++*reruns; });
        auto kept = m_db->watchChildren(QStringLiteral("d1"), QStringLiteral("p"));
        QSignalSpy keptUpdates(kept.get(), &LiveQueryBase::updated);
        drain();
        QCOMPARE(reruns->load(), 1); // the first emission
        QCOMPARE(stopped->emissions(), quint64(1));
        QCOMPARE(keptUpdates.count(), 1);

        stopped.reset();
        test::runTask(m_db->upsertItem(item(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("a"))));
        drain();

        QCOMPARE(reruns->load(), 1);
        // The second update of the kept watch shows that the write was announced, so the unchanged
        // counter above is not just a matter of checking too early.
        QCOMPARE(keptUpdates.count(), 2);
        QCOMPARE(kept->value().size(), std::size_t(1));
    }

    // Writes issued side by side share a commit, but one that fails takes back only its
    // own changes, and every job still runs in the order it was issued.
    void combinedWritesFailAloneInTheirOrder()
    {
        using Write = std::function<void(DbConnection&)>;
        // The four jobs are issued before any is awaited. Awaiting one in between would finish it
        // before the next was queued, and the writes would no longer be side by side.
        QCoro::Task<> first = m_db->combined<void>(Write([](DbConnection& c) {
            c.upsert<DriveItemsTable>(item(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("a")));
        }));
        // Renames the row that the first write stored, then fails on an empty companion. The name
        // read at the end must be "a" again.
        QCoro::Task<> failing = m_db->combined<void>(Write([](DbConnection& c) {
            c.upsert<DriveItemsTable>(item(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("renamed")));
            c.upsert<DriveItemsTable>(DriveItemsCompanion());
        }));
        QCoro::Task<> third = m_db->combinedNow<void>(Write([](DbConnection& c) {
            c.upsert<DriveItemsTable>(item(QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("b")));
        }));
        QCoro::Task<std::size_t> counted = m_db->run<std::size_t>(
            [](DbConnection& c) { return c.select<DriveItemsTable>({}).size(); });
        test::runTask(std::move(first));
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, test::runTask(std::move(failing)));
        test::runTask(std::move(third));
        // Counts a and b: the select was issued last, so it sees the third write, which the
        // failure before it did not undo.
        QCOMPARE(test::runTask(std::move(counted)), std::size_t(2));
        const std::optional<DriveItemRow> kept = test::runTask(m_db->findItem(QStringLiteral("a")));
        QVERIFY(kept);
        QCOMPARE(kept->name, QStringLiteral("a"));
    }

    // A watch with a minimum gap skips the re-runs of a burst of writes but never the
    // last one: its value ends on what the table holds.
    void throttledWatchEndsOnTheLastWrite()
    {
        auto live = m_db->watch<std::size_t>({ QStringLiteral("drive_items") },
            [](DbConnection& c) { return c.select<DriveItemsTable>({}).size(); }, std::chrono::milliseconds(1000));
        QSignalSpy updates(live.get(), &LiveQueryBase::updated);
        drain();
        QCOMPARE(updates.count(), 1);
        for (int i = 0; i < 5; ++i)
            test::runTask(m_db->upsertItem(item(QStringLiteral("t%1").arg(i), QStringLiteral("p"), QStringLiteral("t"))));
        // The last re-run may be held back by the gap, so a drain() would not be enough and the
        // value is polled instead.
        QVERIFY(test::waitUntil([&] { return live->value() == 5; }));
        // Without the gap there would be 1 + 5 = 6 updates. The bound allows the first emission
        // and two re-runs.
        QVERIFY(updates.count() <= 3);
    }

    // After close() the object remains usable for calls, but a statement ends in
    // DatabaseClosedError, raised when its task is awaited, instead of leaving the caller waiting.
    void statementsAfterCloseFail()
    {
        test::runTask(m_db->close());
        QVERIFY(m_db->isClosed());
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, test::runTask(m_db->findItem(QStringLiteral("a"))));
    }
};

KORVANE_TEST(LiveQueryTest)
#include "live_query_test.moc"

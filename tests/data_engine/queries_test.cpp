/*
 * Runs the item and sync state queries of AppDatabase against a real SQLite file and checks what
 * they return. init() gives a test a new, empty database and cleanup() closes it, so the tests
 * share only the temporary folder and depend on no order. Rows are built by item(), written
 * through the upsert calls and mostly read back through the same AppDatabase; the subtree deletion
 * is checked over a separate RawDb connection to the file instead. The queries return tasks, and
 * runTask() turns a task into its plain result.
 */
#include "data_engine/app_database.h"
#include "database_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using korvane::test::RawDb;

namespace {
// Sets the required columns and the parent and leaves the rest absent, which an upsert over an
// existing row does not touch. A parent of nullopt makes the row a root.
DriveItemsCompanion item(const QString& id, std::optional<QString> parent, const QString& name,
    const QString& kind = QStringLiteral("file"), const QString& drive = QStringLiteral("d1"))
{
    auto row = DriveItemsCompanion::insert({ .id = id,
        .driveId = drive,
        .name = name,
        .kind = kind,
        .createdAt = QDateTime::fromSecsSinceEpoch(1),
        .updatedAt = QDateTime::fromSecsSinceEpoch(2) });
    row.parentId = parent;
    return row;
}

QStringList names(const std::vector<DriveItemRow>& rows)
{
    QStringList list;
    for (const auto& row : rows)
        list << row.name;
    return list;
}
} // namespace

class QueriesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        // The folder lives as long as the test object, so the file is named after the running test
        // and removed first; rows left from before would change the counts and listings below.
        m_path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
        m_db = std::make_unique<AppDatabase>(m_path);
    }
    // Closes the database before the next init() removes and creates files.
    void cleanup() { m_db.reset(); }

    void listingOrder()
    {
        // Rows 1 to 5 belong in the listing. Rows 6, 7 and 8 each miss it for one reason: trashed,
        // another parent, another drive.
        std::vector<DriveItemsCompanion> rows {
            item(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("Zeta"), QStringLiteral("folder")),
            item(QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("zeta")),
            item(QStringLiteral("3"), QStringLiteral("p"), QStringLiteral("Alpha")),
            item(QStringLiteral("4"), QStringLiteral("p"), QStringLiteral("\u00e9t\u00e9")),
            item(QStringLiteral("5"), QStringLiteral("p"), QStringLiteral("apple"), QStringLiteral("folder")),
            item(QStringLiteral("6"), QStringLiteral("p"), QStringLiteral("trashed")),
            item(QStringLiteral("7"), QStringLiteral("q"), QStringLiteral("elsewhere")),
            item(QStringLiteral("8"), QStringLiteral("p"), QStringLiteral("other drive"), QStringLiteral("file"),
                QStringLiteral("d2")),
        };
        test::runTask(m_db->upsertItems(rows));
        QCOMPARE(test::runTask(m_db->markTrashed(QStringLiteral("6"), true)), 1);
        // In UTF-8 the file names start with the bytes 41, 7A and C3, the folder names with 5A and
        // 61. A sort that ignores case would put "apple" before "Zeta" and fail here.
        const auto children = test::runTask(m_db->getChildren(QStringLiteral("d1"), QStringLiteral("p")));
        // Files before folders; names by bytes: upper case, lower case, then accents.
        QCOMPARE(names(children), (QStringList { "Alpha", "zeta", "\u00e9t\u00e9", "Zeta", "apple" }));
        // Trashing hides a row from the listing only; a lookup by id still returns it.
        QVERIFY(test::runTask(m_db->findItem(QStringLiteral("6"))).has_value());
    }

    void upsertOverwritesButKeepsRemoteSeq()
    {
        auto dirty = item(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("old"));
        dirty.localDirty = true;
        dirty.syncStatus = QStringLiteral("pending");
        test::runTask(m_db->upsertItem(dirty));
        QCOMPARE(test::runTask(m_db->setRemoteSeq(QStringLiteral("1"), 42)), 1);
        // This row leaves remoteSeq absent, so the upsert replaces the name and both sync columns
        // but the 42 set above survives. A null instead of an absent value would be a value to
        // write.
        auto fresh = item(QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("new"));
        fresh.localDirty = false;
        fresh.syncStatus = QStringLiteral("synced");
        test::runTask(m_db->upsertItem(fresh));
        const auto row = test::runTask(m_db->findItem(QStringLiteral("1")));
        QCOMPARE(row->name, QStringLiteral("new"));
        QCOMPARE(row->localDirty, false);
        QCOMPARE(row->syncStatus, QStringLiteral("synced"));
        QCOMPARE(row->remoteSeq, std::optional<qint64>(42));
        // An unknown id changes 0 rows and is not an error.
        QCOMPARE(test::runTask(m_db->setRemoteSeq(QStringLiteral("missing"), 1)), 0);
    }

    void findRoot()
    {
        QVERIFY(!test::runTask(m_db->findRoot(QStringLiteral("d1"))));
        test::runTask(m_db->upsertItem(item(QStringLiteral("r"), std::nullopt, QStringLiteral("root"))));
        test::runTask(m_db->upsertItem(item(QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("child"))));
        // Both rows are in d1; the null parent is what makes "r" the root and not "c".
        QCOMPARE(test::runTask(m_db->findRoot(QStringLiteral("d1")))->id, QStringLiteral("r"));
        QVERIFY(!test::runTask(m_db->findRoot(QStringLiteral("d2"))));
    }

    void deleteSubtreeInChunks()
    {
        // A root with 1,200 children (more than two chunks of 500), grandchildren, a
        // trashed row, another drive's row hanging below, a cycle and an unrelated tree.
        std::vector<DriveItemsCompanion> rows { item(QStringLiteral("root"), std::nullopt, QStringLiteral("root")) };
        for (int i = 0; i < 1200; ++i)
            rows.push_back(item(QStringLiteral("c%1").arg(i), QStringLiteral("root"), QStringLiteral("c")));
        // The grandchildren hang below c0, c2 and so on up to c1198, so the second level has
        // parents from the whole range of children, not just from the first chunk.
        for (int i = 0; i < 600; ++i)
            rows.push_back(item(QStringLiteral("g%1").arg(i), QStringLiteral("c%1").arg(i * 2), QStringLiteral("g")));
        rows.push_back(item(QStringLiteral("foreign"), QStringLiteral("g5"), QStringLiteral("f"),
            QStringLiteral("file"), QStringLiteral("d2")));
        // Each of these two names the other as its parent, so a walk down from loopA comes back to
        // loopA and has to notice that to end.
        rows.push_back(item(QStringLiteral("loopA"), QStringLiteral("loopB"), QStringLiteral("a")));
        rows.push_back(item(QStringLiteral("loopB"), QStringLiteral("loopA"), QStringLiteral("b")));
        rows.push_back(item(QStringLiteral("keep"), std::nullopt, QStringLiteral("other root"),
            QStringLiteral("folder"), QStringLiteral("d3")));
        test::runTask(m_db->upsertItems(rows));
        test::runTask(m_db->markTrashed(QStringLiteral("c3"), true));

        test::runTask(m_db->deleteItemAndDescendants(QStringLiteral("loopA")));
        // An id without a row must pass without an error and without deleting anything.
        test::runTask(m_db->deleteItemAndDescendants(QStringLiteral("no such id")));
        test::runTask(m_db->deleteItemAndDescendants(QStringLiteral("root")));

        // Of the 1,805 rows written only "keep" is left. The row of drive d2 went with the tree,
        // so the walk goes by parent ids and not by drive, and "keep" shows that another root with
        // a null parent is not drawn in.
        RawDb raw(m_path);
        QCOMPARE(raw.column(QStringLiteral("SELECT id FROM drive_items")), QStringList { "keep" });
    }

    void deleteByIdKeepsChildren()
    {
        test::runTask(m_db->upsertItem(item(QStringLiteral("p"), std::nullopt, QStringLiteral("p"))));
        test::runTask(m_db->upsertItem(item(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("c"))));
        QCOMPARE(test::runTask(m_db->deleteItemById(QStringLiteral("p"))), 1);
        QCOMPARE(test::runTask(m_db->deleteItemById(QStringLiteral("p"))), 0);
        // The child stays, with a parent id that no longer names a row: deleting by id does not
        // cascade.
        QVERIFY(test::runTask(m_db->findItem(QStringLiteral("c"))));
    }

    void syncStates()
    {
        // Nothing is stored for d1 yet; reading gives a state with starting values instead of an
        // error.
        const SyncState fresh = test::runTask(m_db->readSyncState(QStringLiteral("d1")));
        QCOMPARE(fresh.deltaCursor, 0);
        QCOMPARE(fresh.snapshotComplete, false);
        QVERIFY(!fresh.lastSyncAt);
        QCOMPARE(fresh.phase, QStringLiteral("init"));

        SyncStatesCompanion full;
        full.driveId = QStringLiteral("d1");
        full.deltaCursor = 99;
        full.snapshotComplete = true;
        full.lastSyncAt = QDateTime::fromSecsSinceEpoch(500);
        full.phase = QStringLiteral("idle");
        test::runTask(m_db->writeSyncState(full));

        // The cursor-expired reset writes three columns and leaves the others.
        SyncStatesCompanion reset;
        reset.driveId = QStringLiteral("d1");
        reset.snapshotComplete = false;
        reset.phase = QStringLiteral("snapshot");
        test::runTask(m_db->writeSyncState(reset));
        const SyncState after = test::runTask(m_db->readSyncState(QStringLiteral("d1")));
        // The cursor 99 and the time 500 come from the full write, as the reset left both absent.
        QCOMPARE(after.deltaCursor, 99);
        QCOMPARE(after.lastSyncAt, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(500)));
        QCOMPARE(after.phase, QStringLiteral("snapshot"));
        QCOMPARE(after.snapshotComplete, false);

        // The same partial row now goes to a drive with no stored state, so it inserts. The absent
        // columns get their starting values, not those of d1.
        reset.driveId = QStringLiteral("d2");
        test::runTask(m_db->writeSyncState(reset));
        const SyncState other = test::runTask(m_db->readSyncState(QStringLiteral("d2")));
        QCOMPARE(other.deltaCursor, 0);
        QVERIFY(!other.lastSyncAt);
    }
};

KORVANE_TEST(QueriesTest)
#include "queries_test.moc"

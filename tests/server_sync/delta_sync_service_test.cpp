/*
 * Runs sync passes against a fake service whose journal numbers each change from 1, then compares
 * the cached rows, the stored cursor, the remote snapshots and the requests made. A first pass
 * reads the whole tree as a snapshot and sets the cursor; later passes ask only for the changes
 * after it. The result pairs the number of delta changes handled with the cursor reached, so a
 * pass that only took a snapshot reports zero changes. Tests that need deltas therefore run one
 * pass before adding changes. The rest covers what must hold when a pass is cut short: expired
 * cursors, page limits, failures, changes of account and malformed pages.
 */
#include "core/common/json_reader.h"
#include "data_engine/account_state_store.h"
#include "data_engine/db_connection.h"
#include "data_engine/statement.h"
#include "server_sync_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QStringList>
#include <QtTest/QTest>
#include <functional>
#include <stdexcept>

using namespace korvane;
using namespace korvane::test;

// The delta sync against the fake service's journal, on a real database file.
class DeltaSyncServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerSyncFixture> f;

    // Counts since the fixture started, not since the last pass, so the tests compare running
    // totals.
    int requestsTo(const QString& path) const { return int(f->service.requestsTo("GET", path).size()); }

    // Every remote snapshot row as "item|name|parent|seq|observed", by item.
    QStringList snapshotRows() const
    {
        std::function<QStringList(DbConnection&)> read = [](DbConnection& db) {
            QStringList rows;
            // In SQL a NULL in any part makes the whole || chain NULL, so this form suits
            // snapshots that have both a name and a parent, as in the tests that use it.
            db.query(QStringLiteral("SELECT item_id || '|' || remote_name || '|' || remote_parent_id || '|' || "
                                    "remote_seq || '|' || observed_at FROM remote_snapshots ORDER BY item_id"),
                {}, [&](Statement& row) { rows << row.columnText(0); });
            return rows;
        };
        return runTask(f->database->run<QStringList>(std::move(read)));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ServerSyncFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void snapshotThenDelta()
    {
        // The journal gives this change number 1 and the next one number 2; the cursor and the
        // row's remoteSeq are checked against these numbers.
        f->journal.put(
            QStringLiteral("docs"), { { "name", "Documents" }, { "parentId", "root" }, { "itemType", "FOLDER" } });
        f->journal.put(QStringLiteral("cv"),
            { { "name", "cv.pdf" }, { "parentId", "docs" }, { "mimeType", "application/pdf" }, { "sizeBytes", 1200 },
                { "contentHash", "h1" }, { "currentVersion", 3 } });
        const DeltaSyncResult first = f->runSync();
        // No delta change was handled, because both items came with the snapshot, yet the cursor
        // already stands at 2.
        QCOMPARE(first, (DeltaSyncResult { 0, 2 }));
        QCOMPARE(requestsTo(f->journal.snapshotPath()), 1);
        const SyncState afterSnapshot = f->state();
        QVERIFY(afterSnapshot.snapshotComplete);
        QCOMPARE(afterSnapshot.deltaCursor, 2);
        QCOMPARE(afterSnapshot.phase, QStringLiteral("idle"));
        const DriveItemRow cv = *f->row(QStringLiteral("cv"));
        // The service sent no item type for this one, only a MIME type, and that makes it a file.
        QCOMPARE(cv.kind, QStringLiteral("file"));
        QCOMPARE(cv.parentId, std::optional<QString>(QStringLiteral("docs")));
        QCOMPARE(cv.sizeBytes, 1200);
        QCOMPARE(cv.currentVersion, 3);
        QCOMPARE(cv.remoteSeq, std::optional<qint64>(2));
        QCOMPARE(f->row(QStringLiteral("docs"))->kind, QStringLiteral("folder"));

        // Change 3 renames the file and change 4 removes its folder. The file goes only because
        // its parent is "docs"; no change deletes it by name.
        f->journal.put(QStringLiteral("cv"), { { "newName", "cv-2026.pdf" } });
        f->journal.remove(QStringLiteral("docs"));
        f->clock.advanceSecs(60);
        const DeltaSyncResult second = f->runSync();
        QCOMPARE(second, (DeltaSyncResult { 2, 4 }));
        // Still one request in total: the second pass started from the stored cursor and took no
        // new snapshot.
        QCOMPARE(requestsTo(f->journal.snapshotPath()), 1);
        // The folder went with everything below it.
        QVERIFY(!f->row(QStringLiteral("docs")));
        QVERIFY(!f->row(QStringLiteral("cv")));
        QCOMPARE(f->state().lastSyncAt, std::optional<QDateTime>(f->clock.nowUtc()));
        // The snapshots outlive the cached rows: both items are gone from the tree, yet two rows
        // remain here.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM remote_snapshots")), 2);
    }

    // One change applied to one cached row (or none), with the user "user-7" signed in.
    void applyRules_data()
    {
        // Where "cached" is set, the row starts as old.txt, a file under root with sequence number
        // 5. The change under test has number 10, so the last field tells whether the change moved
        // the row's number.
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("expected"); // "gone" or name|kind|parent|trashed|status|seq

        // A MIME type without an item type makes a file. The empty parent field means that the row
        // has none.
        QTest::newRow("create file") << false << false << "ITEM_CREATED"
                                     << QJsonObject { { "name", "a.txt" }, { "mimeType", "text/plain" } }
                                     << "a.txt|file||0|synced|10";
        // A row cannot be created without a name, so the change is counted and leaves nothing.
        QTest::newRow("create without name")
            << false << false << "ITEM_UPDATED" << QJsonObject { { "sizeBytes", 3 } } << "gone";
        // An empty MIME type counts as none, and without a type or a MIME type the new item is
        // taken for a folder.
        QTest::newRow("create without kind is a folder")
            << false << false << "ITEM_UPDATED" << QJsonObject { { "name", "x" }, { "mimeType", "" } }
            << "x|folder||0|synced|10";
        // Both spellings are present, and newName and newParentId are the ones written.
        QTest::newRow("new spellings win")
            << false << false << "ITEM_MOVED"
            << QJsonObject { { "name", "a" }, { "newName", "b" }, { "parentId", "p1" }, { "newParentId", "p3" } }
            << "b|folder|p3|0|synced|10";
        // Without a type or a MIME type a cached row keeps its kind; the folder default is for new
        // rows only.
        QTest::newRow("update keeps name and kind")
            << true << false << "ITEM_UPDATED" << QJsonObject { { "newParentId", "p2" } }
            << "old.txt|file|p2|0|synced|10";
        QTest::newRow("shortcut is a file")
            << true << false << "ITEM_MOVED" << QJsonObject { { "itemType", "shortcut" }, { "newName", "s" } }
            << "s|file|root|0|synced|10";
        // The remote name is written over the local one, but the row stays pending and dirty, so
        // the local edit is still due to be sent.
        QTest::newRow("dirty keeps its status")
            << true << true << "ITEM_UPDATED" << QJsonObject { { "name", "n" } } << "n|file|root|0|pending|10";
        // Trashing sets the flag and leaves the sequence number at 5, whereas restoring, in the
        // next case, clears the flag and moves the number to 10.
        QTest::newRow("trashed") << true << false << "ITEM_TRASHED" << QJsonObject {} << "old.txt|file|root|1|synced|5";
        QTest::newRow("restored") << true << false << "ITEM_RESTORED" << QJsonObject { { "name", "back.txt" } }
                                  << "back.txt|file|root|0|synced|10";
        QTest::newRow("deleted") << true << false << "ITEM_PERMANENTLY_DELETED" << QJsonObject {} << "gone";
        // A revocation removes the row only when it names a user and that user is the one signed
        // in. The next two cases each break one of the conditions.
        QTest::newRow("revoked for me") << true << false << "ACCESS_REVOKED"
                                        << QJsonObject { { "principalType", "USER" }, { "principalId", "user-7" } }
                                        << "gone";
        QTest::newRow("revoked for another")
            << true << false << "ACCESS_REVOKED" << QJsonObject { { "principalType", "USER" }, { "principalId", "u9" } }
            << "old.txt|file|root|0|synced|5";
        // The id matches, but it belongs to a group, so the row stays.
        QTest::newRow("revoked for a group")
            << true << false << "ACCESS_REVOKED"
            << QJsonObject { { "principalType", "GROUP" }, { "principalId", "user-7" } }
            << "old.txt|file|root|0|synced|5";
        // The name in the payload is ignored and the number stays at 5: this kind of change does
        // not write the row.
        QTest::newRow("permissions") << true << false << "PERMISSIONS_CHANGED" << QJsonObject { { "name", "z" } }
                                     << "old.txt|file|root|0|synced|5";
        // Only the sequence number moves; the name of the fork is not taken for the name of this
        // item.
        QTest::newRow("remote fork") << true << false << "CONFLICT" << QJsonObject { { "forkName", "f" } }
                                     << "old.txt|file|root|0|synced|10";
    }
    void applyRules()
    {
        QFETCH(bool, cached);
        QFETCH(bool, dirty);
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, expected);
        f->runSync(); // the empty snapshot
        if (cached)
            f->addItem(QStringLiteral("i1"), QStringLiteral("old.txt"), QStringLiteral("root"), dirty, 5);
        // Nine changes that concern no item, so that the one under test gets number 10, above the
        // 5 of the cached row; with a lower number it would be skipped as already held.
        for (int i = 1; i < 10; ++i)
            f->journal.append(QStringLiteral("DRIVE_QUOTA_CHANGED"), std::nullopt);
        f->journal.append(type, QStringLiteral("i1"), payload);
        // The nine fillers are counted too, as is a change that leaves the row alone.
        QCOMPARE(f->runSync().applied, 10);

        const std::optional<DriveItemRow> row = f->row(QStringLiteral("i1"));
        if (expected == QLatin1String("gone")) {
            QVERIFY(!row);
            return;
        }
        QVERIFY(row);
        // A missing parent shows as an empty field and a missing sequence number as -1, so neither
        // can pass for a real value.
        const QString actual = QStringList { row->name, row->kind, row->parentId.value_or(QString()),
            QString::number(row->isTrashed), row->syncStatus, QString::number(row->remoteSeq.value_or(-1)) }
                                   .join(QLatin1Char('|'));
        QCOMPARE(actual, expected);
        QCOMPARE(row->localDirty, dirty);
    }

    // A change that names the item writes what it gives and keeps the rest of the row:
    // the values it leaves out, the creation time, the trash flag, the scan results.
    void namedUpdateKeepsWhatItLeavesOut()
    {
        f->runSync();
        const QDateTime created = f->clock.nowUtc();
        // Filled in column by column, so that each value the rename leaves out has something to
        // lose.
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = QStringLiteral("i1"),
            .driveId = f->kDrive,
            .name = QStringLiteral("old.pdf"),
            .kind = QStringLiteral("file"),
            .createdAt = created,
            .updatedAt = created });
        item.parentId = QStringLiteral("p1");
        item.sizeBytes = qint64(70);
        item.mimeType = QStringLiteral("application/pdf");
        item.contentHash = QStringLiteral("h1");
        item.currentVersion = qint64(4);
        item.scanStatus = QStringLiteral("clean");
        item.isTrashed = true;
        // Below the rename's number, which is 1, so the change is not skipped as already held.
        item.remoteSeq = qint64(0);
        runTask(f->database->upsertItem(std::move(item)));
        // Moves the clock away from the creation time; otherwise a rewritten createdAt would equal
        // the kept one.
        f->clock.advanceSecs(60);
        f->journal.append(QStringLiteral("ITEM_RENAMED"), QStringLiteral("i1"), { { "newName", "new.pdf" } });
        f->runSync();

        const DriveItemRow row = *f->row(QStringLiteral("i1"));
        QCOMPARE(row.name, QStringLiteral("new.pdf"));
        QCOMPARE(row.parentId, std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(row.kind, QStringLiteral("file"));
        QCOMPARE(row.sizeBytes, 70);
        QCOMPARE(row.mimeType, std::optional<QString>(QStringLiteral("application/pdf")));
        QCOMPARE(row.contentHash, std::optional<QString>(QStringLiteral("h1")));
        QCOMPARE(row.currentVersion, 4);
        QCOMPARE(row.scanStatus, std::optional<QString>(QStringLiteral("clean")));
        // A rename is not a restoration: the item stays in the trash.
        QVERIFY(row.isTrashed);
        QCOMPARE(row.createdAt, created);
        QCOMPARE(row.updatedAt, f->clock.nowUtc());
        QCOMPARE(row.remoteSeq, std::optional<qint64>(1));
        // The snapshot holds the parent the row kept.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM remote_snapshots WHERE item_id = 'i1' AND "
                                         "remote_parent_id = 'p1' AND remote_name = 'new.pdf' AND remote_seq = 1")),
            1);
    }

    // The snapshot rows of one page: each item's last change, with the name and parent it
    // gave, or what its cached row kept; a change not applied leaves none.
    void snapshotRowsHoldEachItemsLastChange()
    {
        f->runSync();
        f->addItem(QStringLiteral("c"), QStringLiteral("c.txt"), QStringLiteral("pc"));
        f->addItem(QStringLiteral("e"), QStringLiteral("e.txt"), QStringLiteral("pe"), false, 0);
        f->addItem(QStringLiteral("dirty"), QStringLiteral("mine.txt"), QStringLiteral("root"), true);
        // Already at sequence 50, far above the changes below, so its change, number 6, is
        // skipped.
        f->addItem(QStringLiteral("ahead"), QStringLiteral("ahead.txt"), QStringLiteral("root"), false, 50);
        f->clock.advanceSecs(60);
        f->journal.append(QStringLiteral("ITEM_CREATED"), QStringLiteral("a"),
            { { "name", "a.txt" }, { "parentId", "p1" }, { "mimeType", "text/plain" } });
        // The second change to "a" in the same page: only this one, number 2, may remain in the
        // snapshots.
        f->journal.append(
            QStringLiteral("ITEM_MOVED"), QStringLiteral("a"), { { "newName", "b.txt" }, { "newParentId", "p2" } });
        // Gives no parent, so the snapshot has to take "pc" from the cached row. The restoration
        // after it gives neither name nor parent and takes both from there.
        f->journal.append(QStringLiteral("ITEM_RENAMED"), QStringLiteral("c"), { { "newName", "c2.txt" } });
        f->journal.append(QStringLiteral("ITEM_RESTORED"), QStringLiteral("e"), {});
        // For an item with local edits the snapshot records the server's name, which is what lets
        // the two sides be told apart.
        f->journal.append(QStringLiteral("ITEM_UPDATED"), QStringLiteral("dirty"),
            { { "name", "theirs.txt" }, { "parentId", "root" } });
        f->journal.append(
            QStringLiteral("ITEM_UPDATED"), QStringLiteral("ahead"), { { "name", "older" }, { "parentId", "root" } });
        // All six are counted, the skipped one included, and the cursor passes them all.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 6, 6 }));

        const QString at = QString::number(f->clock.nowUtc().toSecsSinceEpoch());
        // There is no line for "ahead". The sequence numbers are those of each item's last change:
        // 2, 3, 5 and 4.
        QCOMPARE(snapshotRows(),
            (QStringList {
                "a|b.txt|p2|2|" + at, "c|c2.txt|pc|3|" + at, "dirty|theirs.txt|root|5|" + at, "e|e.txt|pe|4|" + at }));
        QCOMPARE(f->row(QStringLiteral("a"))->name, QStringLiteral("b.txt"));
        QCOMPARE(f->row(QStringLiteral("ahead"))->name, QStringLiteral("ahead.txt"));
    }

    // Changes that name their items are written many rows to a statement, in runs of one
    // shape (which of the kind, the size and the version they give). A row that refuses
    // its change (local edits, a later change already held) undoes its statement, the
    // ones before it stay, and the rest of the page goes one by one: either way the rows
    // and snapshots come out the same.
    void namedChangesWrittenTogether_data()
    {
        QTest::addColumn<QString>("refusing");
        QTest::addColumn<QString>("expectedR");
        QTest::addColumn<int>("snapshots");
        // The fields are name, kind, parent, size, version, hash, sequence number, status and
        // dirty flag. The 15 snapshots are eight files, five folders, "kept" and "r".
        QTest::newRow("every row takes its change") << QString() << "theirs.txt|file|root|7|2|t|11|synced|0" << 15;
        // The refusal concerns the joint statement only: taken one by one, the change still lands,
        // and the row keeps its pending status and dirty flag.
        QTest::newRow("a row with local edits") << "dirty"
                                                << "theirs.txt|file|root|7|2|t|11|pending|1" << 15;
        // Here the change itself is refused, since the row holds 500 and the change is number 11.
        // The row stays as it was and one snapshot fewer is written.
        QTest::newRow("a row already ahead") << "ahead"
                                             << "ahead.txt|file|root|2048|1|abcdef0123456789abcdef|500|synced|0" << 14;
    }
    void namedChangesWrittenTogether()
    {
        QFETCH(QString, refusing);
        QFETCH(QString, expectedR);
        QFETCH(int, snapshots);
        f->runSync();
        f->addItem(QStringLiteral("kept"), QStringLiteral("kept.txt"), QStringLiteral("pk"), false, 0);
        if (refusing == QLatin1String("dirty"))
            f->addItem(QStringLiteral("r"), QStringLiteral("mine.txt"), QStringLiteral("root"), true);
        if (refusing == QLatin1String("ahead"))
            f->addItem(QStringLiteral("r"), QStringLiteral("ahead.txt"), QStringLiteral("root"), false, 500);
        f->clock.advanceSecs(60);
        // Each file created then updated, so that a statement holds both changes of an
        // item; r's change among them, in the second statement of eight rows.
        for (int i = 0; i < 8; ++i) {
            // File i takes two changes in a row: f0 has numbers 1 and 2, f4 has 9 and 10. The
            // change to "r" then takes 11, which moves the later files up by one, so f5 has 12 and
            // 13.
            const QString id = QStringLiteral("f%1").arg(i);
            const QString name = id + QStringLiteral(".txt");
            f->journal.append(QStringLiteral("ITEM_CREATED"), id,
                { { "name", name }, { "parentId", "root" }, { "itemType", "FILE" }, { "sizeBytes", i },
                    { "contentHash", QStringLiteral("h%1").arg(i) }, { "currentVersion", 2 } });
            // The parents alternate between d0 and d1, folders that the journal creates only at 19
            // and 20; a file must be able to land before its folder is cached.
            f->journal.append(QStringLiteral("ITEM_UPDATED"), id,
                { { "name", name }, { "parentId", QStringLiteral("d%1").arg(i % 2) }, { "itemType", "FILE" },
                    { "sizeBytes", 100 + i }, { "contentHash", QStringLiteral("g%1").arg(i) },
                    { "currentVersion", 3 } });
            // Placed in the middle of the run, so there are changes already written before the
            // refusal and others still waiting after it.
            if (i == 4) {
                f->journal.append(QStringLiteral("ITEM_UPDATED"), QStringLiteral("r"),
                    { { "name", "theirs.txt" }, { "parentId", "root" }, { "itemType", "FILE" }, { "sizeBytes", 7 },
                        { "contentHash", "t" }, { "currentVersion", 2 } });
            }
        }
        // Change 18 gives neither kind, size nor version: a different shape, which ends the run of
        // files.
        f->journal.append(
            QStringLiteral("ITEM_UPDATED"), QStringLiteral("kept"), { { "name", "kept2.txt" }, { "parentId", "d1" } });
        // Changes 19 to 23 give a kind but no size or version, which makes a third shape.
        for (int i = 0; i < 5; ++i) {
            f->journal.append(QStringLiteral("ITEM_CREATED"), QStringLiteral("d%1").arg(i),
                { { "name", QStringLiteral("d%1").arg(i) }, { "parentId", "root" }, { "itemType", "FOLDER" } });
        }
        // Change 24 returns to an item written at the very start of the page, so its last state
        // mixes two statements: name and parent from here, size, version and hash from change 2.
        f->journal.append(QStringLiteral("ITEM_MOVED"), QStringLiteral("f0"),
            { { "newName", "moved.txt" }, { "newParentId", "d0" } });
        QCOMPARE(f->runSync(), (DeltaSyncResult { 24, 24 }));

        // Everything a change can touch, on one line, so a value lost or overwritten by the joint
        // statement shows up whichever column it is in.
        const auto described = [this](const QString& id) {
            const std::optional<DriveItemRow> row = f->row(id);
            if (!row)
                return QStringLiteral("none");
            return QStringList { row->name, row->kind, row->parentId.value_or(QString()),
                QString::number(row->sizeBytes), QString::number(row->currentVersion),
                row->contentHash.value_or(QString()), QString::number(row->remoteSeq.value_or(-1)), row->syncStatus,
                QString::number(row->localDirty) }
                .join(QLatin1Char('|'));
        };
        QCOMPARE(described(QStringLiteral("f0")), QStringLiteral("moved.txt|file|d0|100|3|g0|24|synced|0"));
        QCOMPARE(described(QStringLiteral("f3")), QStringLiteral("f3.txt|file|d1|103|3|g3|8|synced|0"));
        // What a new row gets when its change leaves these out: size 0, version 1 and no hash.
        QCOMPARE(described(QStringLiteral("d2")), QStringLiteral("d2|folder|root|0|1||21|synced|0"));
        // The values that change 18 left out are still those the row had before: kind, size,
        // version and hash.
        QCOMPARE(described(QStringLiteral("kept")),
            QStringLiteral("kept2.txt|file|d1|2048|1|abcdef0123456789abcdef|18|synced|0"));
        QCOMPARE(described(QStringLiteral("r")), expectedR);

        const QStringList rows = snapshotRows();
        // One snapshot per item, although the files were each changed at least twice in this page.
        QCOMPARE(rows.size(), snapshots);
        const QString at = QString::number(f->clock.nowUtc().toSecsSinceEpoch());
        QVERIFY(rows.contains("f0|moved.txt|d0|24|" + at));
        QVERIFY(rows.contains("f5|f5.txt|d1|13|" + at));
        QVERIFY(rows.contains("kept|kept2.txt|d1|18|" + at));
        QVERIFY(rows.contains("f7|f7.txt|d1|17|" + at));
        // The snapshot of "r" follows its change: present whenever the change landed, absent when
        // the row was already ahead.
        QCOMPARE(rows.contains("r|theirs.txt|root|11|" + at), refusing != QLatin1String("ahead"));
    }

    void appliedChangesAreSkippedButCounted()
    {
        f->runSync();
        f->addItem(QStringLiteral("i1"), QStringLiteral("kept"), QStringLiteral("root"), false, 50);
        f->journal.put(QStringLiteral("i1"), { { "name", "older" } });
        // The change has number 1 and the row holds 50, so nothing is written; it still counts,
        // and the cursor moves past it so that it is not fetched again.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 1, 1 }));
        QCOMPARE(f->row(QStringLiteral("i1"))->name, QStringLiteral("kept"));
    }

    // Each change of a page sees the rows as the page's earlier changes left them: a row
    // it wrote, and a row taken by the deletion of its folder even when the folder itself
    // was never cached (a stale copy would bring the deleted row back).
    void laterChangesOfAPageSeeItsEarlierWrites()
    {
        f->runSync();
        // The parent id has no row of its own, so the deletion below can reach this child only
        // through its parent column.
        f->addItem(QStringLiteral("child"), QStringLiteral("kept.txt"), QStringLiteral("uncached-folder"));
        f->journal.append(QStringLiteral("ITEM_CREATED"), QStringLiteral("x"), { { "name", "x.txt" } });
        // It has no name, so it could not create a row. It lands only if the pass sees the row
        // that the change before it wrote.
        f->journal.append(QStringLiteral("ITEM_UPDATED"), QStringLiteral("x"), { { "sizeBytes", 5 } });
        f->journal.append(QStringLiteral("ITEM_DELETED"), QStringLiteral("uncached-folder"));
        // The child was deleted by the change before. Without a name this one cannot create it
        // again, but a copy of the row read earlier would supply the missing name.
        f->journal.append(QStringLiteral("ITEM_UPDATED"), QStringLiteral("child"), { { "sizeBytes", 9 } });
        QCOMPARE(f->runSync(), (DeltaSyncResult { 4, 4 }));

        const std::optional<DriveItemRow> x = f->row(QStringLiteral("x"));
        QVERIFY(x);
        QCOMPARE(x->name, QStringLiteral("x.txt"));
        QCOMPARE(x->sizeBytes, 5);
        QCOMPARE(x->remoteSeq, std::optional<qint64>(2));
        QVERIFY(!f->row(QStringLiteral("child")));
    }

    void remoteForkOfAnUncachedItemSetsNoRow()
    {
        f->runSync();
        f->journal.append(QStringLiteral("CONFLICT"), QStringLiteral("ghost"), { { "forkItemId", "f1" } });
        f->runSync();
        QVERIFY(!f->row(QStringLiteral("ghost")));
        const std::vector<ConflictRow> conflicts = f->conflicts();
        // The fork is recorded as a conflict although there is no row and no outbox entry, which
        // is why it carries a remote sequence number and no local one.
        QCOMPARE(conflicts.size(), 1u);
        QCOMPARE(conflicts[0].kind, QStringLiteral("remote_fork"));
        QCOMPARE(conflicts[0].remoteSeq, std::optional<qint64>(1));
        QCOMPARE(conflicts[0].localJournalSeq, std::nullopt);
    }

    // The server's journal outlived the cursor: one snapshot, one more delta; a second
    // expiry reaches the caller.
    void cursorExpiry()
    {
        f->journal.put(QStringLiteral("a"), { { "name", "a" } });
        f->runSync();
        f->journal.put(QStringLiteral("b"), { { "name", "b" } });
        f->journal.put(QStringLiteral("c"), { { "name", "c" } });
        // The stored cursor is 1, so the next delta request is refused as too old.
        f->journal.expireCursorsBelow(2);
        // "b" and "c" came with the new snapshot, so no delta change is counted although the
        // cursor went from 1 to 3.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 0, 3 }));
        QCOMPARE(requestsTo(f->journal.snapshotPath()), 2);
        // One delta request after the first snapshot, then one refused and one repeated after the
        // second snapshot.
        QCOMPARE(requestsTo(f->journal.deltaPath()), 3);
        QVERIFY(f->row(QStringLiteral("c")));
        QCOMPARE(f->state().phase, QStringLiteral("idle"));

        f->journal.expireCursorsBelow(1000);
        // With the limit at 1000, the cursor from a new snapshot is refused as well. The pass
        // gives up after that second refusal instead of taking snapshots without end.
        QVERIFY_THROWS_EXCEPTION(GoneFailure, f->runSync());
        QCOMPARE(requestsTo(f->journal.snapshotPath()), 3);
        const SyncState state = f->state();
        // The snapshot taken during the failed pass is kept, complete and with its cursor.
        QVERIFY(state.snapshotComplete);
        QCOMPARE(state.deltaCursor, 3);
    }

    // A complete snapshot drops what the service no longer has, but never local work.
    void completeResnapshotRemovesVanishedRows()
    {
        f->journal.put(QStringLiteral("keep"), { { "name", "keep" }, { "parentId", "root" } });
        f->journal.put(QStringLiteral("vanish"), { { "name", "vanish" }, { "parentId", "root" } });
        f->runSync();
        // Removed without a journal entry, so no delta will ever mention it and only a full
        // snapshot can reveal its absence.
        f->journal.dropSilently(QStringLiteral("vanish"));
        f->addItem(QStringLiteral("local-edit"), QStringLiteral("draft"), QStringLiteral("root"), true);
        f->addItem(QStringLiteral("queued"), QStringLiteral("queued"));
        // The row itself is clean; it is this open entry that must protect it from the removal.
        f->addOutboxEntry(QStringLiteral("queued"), QStringLiteral("pending"));
        // A row without a parent, which the snapshot does not list either and which must stay.
        f->addItem(QStringLiteral("drive-root"), QStringLiteral("Mon drive"), std::nullopt);
        // Must come before the change below. With the head at 2, cursors under 3 expire, so the
        // stored one is refused; the change then moves the head to 3 and the cursor of the new
        // snapshot is accepted. The other way round, that cursor would have expired too.
        f->journal.expireCursorsBelow(f->journal.head() + 1);
        f->journal.put(QStringLiteral("keep"), { { "name", "kept" } });

        f->runSync();
        QVERIFY(!f->row(QStringLiteral("vanish")));
        QCOMPARE(f->row(QStringLiteral("keep"))->name, QStringLiteral("kept"));
        QVERIFY(f->row(QStringLiteral("local-edit")));
        QVERIFY(f->row(QStringLiteral("queued")));
        QVERIFY(f->row(QStringLiteral("drive-root")));
    }

    // A snapshot longer than one pass is not marked complete: deltas from it would start
    // on a tree missing its end. The next pass goes on where this one stopped.
    void snapshotPageLimitContinuesNextPass()
    {
        // One item per page, so the number of items stored equals the number of pages read.
        f->journal.setSnapshotPageSize(1);
        for (int i = 0; i < 250; ++i)
            f->journal.put(QStringLiteral("i%1").arg(i), { { "name", QStringLiteral("n%1").arg(i) } });
        // Not on the service. It can be dropped only once the whole tree has been seen, since
        // until then it might be on a page still to come.
        f->addItem(QStringLiteral("stale"), QStringLiteral("stale"));

        // The cursor is reported as 0 while the snapshot is unfinished, and no delta request is
        // made.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 0, 0 }));
        QCOMPARE(requestsTo(f->journal.snapshotPath()), DeltaSyncService::kMaxPagesPerPass);
        QCOMPARE(requestsTo(f->journal.deltaPath()), 0);
        // Items 0 to 199 are in and 200 is not: the pass stopped exactly at its page limit.
        QVERIFY(f->row(QStringLiteral("i199")));
        QVERIFY(!f->row(QStringLiteral("i200")));
        QVERIFY(f->row(QStringLiteral("stale")));
        QVERIFY(!f->state().snapshotComplete);

        f->runSync();
        const QList<RecordedRequest> pages = f->service.requestsTo("GET", f->journal.snapshotPath());
        // The second pass asked only for the 50 pages that were left; starting again would have
        // made more than 250 requests.
        QCOMPARE(pages.size(), 250);
        QCOMPARE(pages.at(200).queryItem(QStringLiteral("page")), QStringLiteral("200"));
        // The page number and the cursor of the unfinished snapshot are both carried over to the
        // next pass.
        QCOMPARE(pages.at(200).queryItem(QStringLiteral("cursor")), QStringLiteral("250"));
        QVERIFY(f->row(QStringLiteral("i249")));
        // Stored by the first pass and not seen by the second. The final removal must count it as
        // present, unlike "stale".
        QVERIFY(f->row(QStringLiteral("i0")));
        QVERIFY(!f->row(QStringLiteral("stale")));
        QVERIFY(f->state().snapshotComplete);
        QCOMPARE(f->state().deltaCursor, 250);
    }

    // A failure inside a page rolls back its changes and its cursor together.
    void failedPageKeepsPreviousCursorAndRows()
    {
        f->runSync();
        f->journal.put(QStringLiteral("a"), { { "name", "a" } });
        f->runSync();
        f->journal.put(QStringLiteral("a"), { { "name", "a2" } });
        f->journal.put(QStringLiteral("b"), { { "name", "b" } });
        // Fails at "b", after the rename of "a" in the same page has been written, so there is
        // something to roll back.
        f->sync->setAfterChangeHook([](const DeltaChangeDto& change) {
            if (change.itemId == QLatin1String("b"))
                throw std::runtime_error("disk gone");
        });
        QVERIFY_THROWS_EXCEPTION(std::exception, f->runSync());
        // Had the cursor moved without the rows, the next pass would never ask for these changes
        // again.
        QCOMPARE(f->state().deltaCursor, 1);
        QCOMPARE(f->row(QStringLiteral("a"))->name, QStringLiteral("a"));
        QVERIFY(!f->row(QStringLiteral("b")));

        f->sync->setAfterChangeHook({});
        // Both changes are fetched and applied afresh, which shows that the failure left no trace.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 2, 3 }));
        QCOMPARE(f->row(QStringLiteral("a"))->name, QStringLiteral("a2"));
    }

    // A pass still waiting on the service when its account signs out and another signs
    // in: its pages belong to the account that left, whose rows are parked by then. They
    // must not land in the newcomer's tables, and the account that left loses nothing.
    void passOfAnAccountThatLeftWritesNothing()
    {
        f->signedInUser = QStringLiteral("account-a");
        AccountStateStore accounts(*f->database);
        // False here, where the tables had no holder before; the later calls return true, when
        // they pass from one account to the other.
        QVERIFY(!runTask(accounts.takeUp(QStringLiteral("account-a"))));
        f->journal.put(
            QStringLiteral("docs"), { { "name", "Documents" }, { "parentId", "root" }, { "itemType", "FOLDER" } });
        f->runSync();
        f->journal.put(QStringLiteral("pay"), { { "name", "salaires.xlsx" }, { "parentId", "docs" } });

        // A QCoro task starts at the call, so the pass begins as account-a and is left waiting
        // while the tables change hands below.
        QCoro::Task<DeltaSyncResult> pass = f->sync->sync(ServerSyncFixture::kDrive);
        QVERIFY(runTask(accounts.takeUp(QStringLiteral("account-b"))));
        f->signedInUser = QStringLiteral("account-b");
        // Task can only be moved, not copied. The pass resumes here, under the other account, and
        // must stop with this error instead of writing its page.
        QVERIFY_THROWS_EXCEPTION(TablesChangedHands, runTask(std::move(pass)));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);
        // At most the blank state a first read makes for any drive: no cursor, no snapshot.
        QCOMPARE(
            f->count(QStringLiteral("SELECT COUNT(*) FROM sync_states WHERE delta_cursor <> 0 OR snapshot_complete")),
            0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM remote_snapshots")), 0);

        // Back to the first account: its tree as it left it, and the change still to come.
        QVERIFY(runTask(accounts.takeUp(QStringLiteral("account-a"))));
        f->signedInUser = QStringLiteral("account-a");
        QVERIFY(!f->row(QStringLiteral("pay")));
        // Still at 1: the interrupted pass did not move the cursor of the account that left, so
        // "pay", change 2, remains to be fetched.
        QCOMPARE(f->state().deltaCursor, 1);
        QCOMPARE(f->runSync(), (DeltaSyncResult { 1, 2 }));
        QCOMPARE(f->row(QStringLiteral("pay"))->name, QStringLiteral("salaires.xlsx"));
    }

    // The sign-in's taking of the tables failed (a full disk): until the session ends,
    // the newcomer's pages stay out of the rows of the account that still holds them.
    void passOnTablesStillAnotherAccountsWritesNothing()
    {
        AccountStateStore accounts(*f->database);
        QVERIFY(!runTask(accounts.takeUp(QStringLiteral("account-a"))));
        // Only the signed-in user changes; the tables are never taken up for this account and
        // still belong to account-a.
        f->signedInUser = QStringLiteral("account-b");
        f->journal.put(QStringLiteral("pay"), { { "name", "salaires.xlsx" }, { "parentId", "root" } });
        QVERIFY_THROWS_EXCEPTION(TablesChangedHands, f->runSync());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM drive_items")), 0);
        QCOMPARE(
            f->count(QStringLiteral("SELECT COUNT(*) FROM sync_states WHERE delta_cursor <> 0 OR snapshot_complete")),
            0);

        // The holder of the tables is signed in again, and the pass works with no further step. It
        // is this account's first, so "pay" comes by snapshot.
        f->signedInUser = QStringLiteral("account-a");
        QCOMPARE(f->runSync(), (DeltaSyncResult { 0, 1 }));
        QVERIFY(f->row(QStringLiteral("pay")));
    }

    // Pages that would move the cursor wrongly are not followed.
    void cursorGuards()
    {
        f->runSync();
        f->journal.put(QStringLiteral("a"), { { "name", "a" } });
        f->runSync();
        // A canned answer set on this route replaces the journal's own delta, which allows pages
        // the journal would never produce.
        const QString route = QStringLiteral("/api/v1/drives/d1/delta");
        // A cursor given as text: the page is refused whole, the stored cursor stays.
        f->service.on("GET", route,
            FakeResponse::data(QJsonObject { { "nextCursor", "9" },
                { "changes",
                    QJsonArray { QJsonObject { { "itemId", "x" }, { "sequenceNumber", 9 },
                        { "payload", QJsonObject { { "name", "x" } } } } } } }));
        // The change in the page is well formed, but the cursor is checked before anything lands,
        // so "x" must not appear.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, f->runSync());
        QCOMPARE(f->state().deltaCursor, 1);
        QVERIFY(!f->row(QStringLiteral("x")));
        // A cursor behind the stored one: ignored, the pass ends normally.
        f->service.on("GET", route,
            FakeResponse::data(QJsonObject { { "nextCursor", 0 },
                { "changes",
                    QJsonArray { QJsonObject { { "itemId", "x" }, { "sequenceNumber", 9 },
                        { "payload", QJsonObject { { "name", "x" } } } } } } }));
        // The page would take the cursor from 1 back to 0. Its change is not applied either, even
        // though number 9 would be new here.
        QCOMPARE(f->runSync(), (DeltaSyncResult { 0, 1 }));
        QVERIFY(!f->row(QStringLiteral("x")));
        // "More" without progress: applied once, then the pass stops.
        f->clock.advanceSecs(30);
        // The next cursor equals the stored one while more pages are announced: following it would
        // request the same page for ever.
        f->service.on("GET", route,
            FakeResponse::data(QJsonObject { { "nextCursor", 1 }, { "hasMore", true },
                { "changes",
                    QJsonArray { QJsonObject { { "itemId", "x" }, { "sequenceNumber", 9 },
                        { "payload", QJsonObject { { "name", "x" } } } } } } }));
        const int before = requestsTo(route);
        QCOMPARE(f->runSync(), (DeltaSyncResult { 1, 1 }));
        // A single request, in spite of hasMore.
        QCOMPARE(requestsTo(route), before + 1);
        QVERIFY(f->row(QStringLiteral("x")));
        // The pass ended in the normal way, not as a failure, so its time is recorded.
        QCOMPARE(f->state().lastSyncAt, std::optional<QDateTime>(f->clock.nowUtc()));
    }

    void instanceWithoutCollaboratorsRecordsNothing()
    {
        // Built with nothing but the service, the tree and the clock: it has no detector, no
        // snapshot store and no way to know who is signed in.
        DeltaSyncService bare(*f->remote, *f->treeStore, f->clock);
        runTask(bare.sync(f->kDrive));
        // Dirty on purpose: with a detector, the change below would be recorded as a conflict.
        f->addItem(QStringLiteral("i1"), QStringLiteral("mine"), QStringLiteral("root"), true);
        f->journal.put(QStringLiteral("i1"), { { "name", "theirs" } });
        f->journal.append(QStringLiteral("ACCESS_REVOKED"), QStringLiteral("i1"),
            { { "principalType", "USER" }, { "principalId", "user-7" } });
        runTask(bare.sync(f->kDrive));
        // The revocation names user-7, yet the row is still there: an instance that does not know
        // its user cannot take the revocation for its own.
        QCOMPARE(f->row(QStringLiteral("i1"))->name, QStringLiteral("theirs"));
        QVERIFY(f->conflicts().empty());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM remote_snapshots")), 0);
    }
};

// As in the other test classes, the moc output must come after the class.
KORVANE_TEST(DeltaSyncServiceTest)
#include "delta_sync_service_test.moc"

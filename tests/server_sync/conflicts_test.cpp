/*
 * Follows a conflict through its whole life: the detector records a row when a remote change meets
 * unsent local work, the cubit lists the rows and applies one of three resolutions, and the count
 * cubit tracks how many remain. Resolutions are judged by what they leave in three places: the
 * conflict row, the outbox entries and the cached item's dirty flag and status. Remote changes
 * come either from a direct call to the detector or from a sync pass over the fake journal. A
 * first pass over an empty journal takes the snapshot, so that what is added afterwards arrives as
 * deltas.
 */
#include "features/sync/application/conflicts_count_cubit.h"
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/data/conflict_resolver.h"
#include "server_sync_fixture.h"
#include "support/database_faults.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Conflict detection, the three resolutions, the screen's holder and the live count,
// on a real database file.
class ConflictsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerSyncFixture> f;

    // True when a conflict was recorded. The sequence number is fixed at 12, the value detection()
    // then expects in remoteSeq.
    bool evaluate(const QString& type, const QString& itemId)
    {
        return runTask(f->detector->evaluate(type, 12, itemId));
    }
    // One "type:state" string per outbox entry, in outbox order, so a single comparison covers how
    // many entries there are, their states and their order.
    QStringList states()
    {
        QStringList result;
        for (const SyncJournalData& entry : f->outbox())
            result << entry.opType + QLatin1Char(':') + entry.state;
        return result;
    }
    // Uses a new cubit that has loaded nothing, so a resolution must work from the conflict id
    // alone. A resolution that is neither keep-local nor keep-remote runs keepBoth.
    void resolveWith(const QString& resolution, qint64 conflictId)
    {
        ConflictsCubit cubit(*f->conflictStore, f->clock);
        if (resolution == ConflictResolver::kKeepLocal)
            runTask(cubit.keepLocal(conflictId));
        else if (resolution == ConflictResolver::kKeepRemote)
            runTask(cubit.keepRemote(conflictId));
        else
            runTask(cubit.keepBoth(conflictId));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ServerSyncFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // Local work means a dirty row or an outbox entry that is not finished: "failed" and "pending"
    // count, "done" does not. With local work present, trashing or purging the item gives
    // update_delete, and the other types listed here give update_update.
    void detection_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("entryState");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind"); // empty: no conflict
        QTest::newRow("clean, nothing queued") << false << ""
                                               << "ITEM_UPDATED"
                                               << "";
        QTest::newRow("clean, entry done") << false << "done"
                                           << "ITEM_UPDATED"
                                           << "";
        // The row is clean, yet the failed entry still holds an edit the server never took, so
        // this is a conflict.
        QTest::newRow("clean, entry failed") << false << "failed"
                                             << "ITEM_UPDATED"
                                             << "update_update";
        QTest::newRow("dirty, trashed") << true << ""
                                        << "ITEM_TRASHED"
                                        << "update_delete";
        QTest::newRow("dirty, purged") << true << ""
                                       << "ITEM_PERMANENTLY_DELETED"
                                       << "update_delete";
        // A change of permissions alone is enough when there is local work, even though it brings
        // no new content.
        QTest::newRow("dirty, permissions") << true << "pending"
                                            << "PERMISSIONS_CHANGED"
                                            << "update_update";
    }
    void detection()
    {
        QFETCH(bool, dirty);
        QFETCH(QString, entryState);
        QFETCH(QString, type);
        QFETCH(QString, kind);
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"), QStringLiteral("root"), dirty);
        std::optional<qint64> entry;
        if (!entryState.isEmpty()) {
            // A finished entry always goes in first, so the detector has to pick the right entry
            // rather than the first one it finds for the item.
            f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("done"));
            entry = f->addOutboxEntry(QStringLiteral("i1"), entryState);
        }
        // The return value has to agree with the table: true exactly when a row is expected.
        QCOMPARE(evaluate(type, QStringLiteral("i1")), !kind.isEmpty());
        const std::vector<ConflictRow> rows = f->conflicts();
        QCOMPARE(rows.size(), kind.isEmpty() ? 0u : 1u);
        if (kind.isEmpty())
            return;
        QCOMPARE(rows[0].kind, kind);
        QCOMPARE(rows[0].remoteSeq, std::optional<qint64>(12));
        // Still to be resolved; this is the state the pending list and the live count start from.
        QCOMPARE(rows[0].resolution, QStringLiteral("pending"));
        // The open entry, not the finished one before it.
        QCOMPARE(rows[0].localJournalSeq, entryState.isEmpty() ? std::nullopt : entry);
    }

    // Found during the delta pass, before the change lands; every change adds its own row.
    void deltaRecordsConflictsForDirtyItems()
    {
        // Nothing is in the journal yet: this pass only completes the snapshot, so the changes
        // below come through the delta.
        f->runSync();
        f->addItem(QStringLiteral("i1"), QStringLiteral("mine.txt"), QStringLiteral("root"), true);
        f->journal.put(QStringLiteral("i1"), { { "name", "theirs.txt" } });
        // The first change lands but leaves the item dirty, so this second one meets the same
        // local work and adds another row.
        f->journal.append(QStringLiteral("ITEM_TRASHED"), QStringLiteral("i1"));
        f->runSync();
        const std::vector<ConflictRow> rows = f->conflicts();
        QCOMPARE(rows.size(), 2u);
        QCOMPARE(rows[0].kind, QStringLiteral("update_update"));
        QCOMPARE(rows[1].kind, QStringLiteral("update_delete"));
        QCOMPARE(runTask(f->detector->pending()).size(), 2u);
    }

    // Only a change that lands is checked: one the row already holds records nothing,
    // while one for an item not cached yet but with local edits queued records its entry.
    void deltaChecksOnlyChangesThatLand()
    {
        f->runSync();
        // The row already holds sequence 50, while the change made for it below gets number 1, so
        // that change is skipped and never reaches the detector, dirty row or not.
        f->addItem(QStringLiteral("held"), QStringLiteral("mine.txt"), QStringLiteral("root"), true, 50);
        // Only the outbox knows this item; there is no cached row whose dirty flag could reveal
        // the local work.
        const qint64 entry = f->addOutboxEntry(QStringLiteral("queued"), QStringLiteral("pending"));
        f->journal.put(QStringLiteral("held"), { { "name", "older.txt" } });
        f->journal.put(QStringLiteral("queued"), { { "name", "theirs.txt" } });
        f->runSync();
        const std::vector<ConflictRow> rows = f->conflicts();
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].itemId, QStringLiteral("queued"));
        QCOMPARE(rows[0].kind, QStringLiteral("update_update"));
        QCOMPARE(rows[0].localJournalSeq, std::optional<qint64>(entry));
        QCOMPARE(f->row(QStringLiteral("held"))->name, QStringLiteral("mine.txt"));
        // Recording a conflict does not hold the change back: the remote version is written all
        // the same.
        QCOMPARE(f->row(QStringLiteral("queued"))->name, QStringLiteral("theirs.txt"));
    }

    // A content update this client pushed comes back through the journal while the next
    // edit waits: the row took the answer when it was pushed, so the change is no conflict.
    // Another writer's version after it is one; an older answer never takes a newer row back.
    void ownPushComingBackIsNoConflict()
    {
        f->runSync();
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"));
        const qint64 sent = f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("inflight"));
        // The answer carries hash h2, version 2 and size 9, and the three checks below show each
        // of them copied to the cached row.
        runTask(f->outboxStore->markContentPushed(
            sent, QStringLiteral("i1"), PushedContent { QStringLiteral("h2"), 2, 9, std::nullopt }, f->clock.nowUtc()));
        QCOMPARE(f->row(QStringLiteral("i1"))->contentHash, std::optional<QString>(QStringLiteral("h2")));
        QCOMPARE(f->row(QStringLiteral("i1"))->currentVersion, qint64(2));
        QCOMPARE(f->row(QStringLiteral("i1"))->sizeBytes, qint64(9));
        // From here on the item has an open entry, so any change that counts as foreign would be
        // recorded.
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("pending"));

        // The journal's echo of the push: same hash and version as the row now holds, hence no
        // conflict in spite of the waiting entry.
        f->journal.put(QStringLiteral("i1"),
            { { "name", "a.txt" }, { "parentId", "root" }, { "contentHash", "h2" }, { "currentVersion", 2 } });
        f->runSync();
        QVERIFY(f->conflicts().empty());

        // Version 3 with another hash was not written by this client, and the pending entry still
        // waits, so this one is recorded.
        f->journal.put(QStringLiteral("i1"), { { "name", "a.txt" }, { "contentHash", "h3" }, { "currentVersion", 3 } });
        f->runSync();
        QCOMPARE(f->conflicts().size(), 1u);
        QCOMPARE(f->conflicts().front().kind, QStringLiteral("update_update"));

        // An answer for version 2 arriving when the row is at 3. Writing it would put the older
        // hash back over the other writer's content.
        const qint64 late = f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("inflight"));
        runTask(f->outboxStore->markContentPushed(
            late, QStringLiteral("i1"), PushedContent { QStringLiteral("h2"), 2, 9, std::nullopt }, f->clock.nowUtc()));
        QCOMPARE(f->row(QStringLiteral("i1"))->contentHash, std::optional<QString>(QStringLiteral("h3")));
        QCOMPARE(f->row(QStringLiteral("i1"))->currentVersion, qint64(3));
    }

    // The mark goes before the last dot, so "archive.tar.gz" becomes "archive.tar (conflit).gz". A
    // dot in first place does not start an extension: ".profile" gets the mark at its end.
    void conflictCopyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copy");
        QTest::newRow("extension") << "rapport.docx"
                                   << "rapport (conflit).docx";
        QTest::newRow("none") << "notes"
                              << "notes (conflit)";
        QTest::newRow("two dots") << "archive.tar.gz"
                                  << "archive.tar (conflit).gz";
        QTest::newRow("leading dot") << ".profile"
                                     << ".profile (conflit)";
    }
    void conflictCopyName()
    {
        QFETCH(QString, name);
        QFETCH(QString, copy);
        QCOMPARE(ConflictResolver::conflictCopyName(name), copy);
    }

    // Two conflicts on one item, resolved in opposite ways. The second choice must still find the
    // local edit, which is why keep-remote marks the entry canceled and does not delete it.
    void keepLocalRequeuesEvenAfterKeepRemote()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"), QStringLiteral("root"), true);
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("failed"));
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("done"));
        const qint64 first = f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);
        const qint64 second = f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 200);

        resolveWith(ConflictResolver::kKeepRemote, first);
        // Only the open entry is canceled; the finished one stays as it was.
        QCOMPARE(states(), (QStringList { "update_content:canceled", "update_content:done" }));
        QVERIFY(!f->row(QStringLiteral("i1"))->localDirty);
        QCOMPARE(f->row(QStringLiteral("i1"))->syncStatus, QStringLiteral("synced"));

        resolveWith(ConflictResolver::kKeepLocal, second);
        // Still two entries: the canceled one is revived in place, not copied into a new one.
        QCOMPARE(states(), (QStringList { "update_content:pending", "update_content:done" }));
        const SyncJournalData retried = f->outbox().front();
        // The retry starts afresh, without the attempt count or error of its earlier life.
        QCOMPARE(retried.attempts, 0);
        QCOMPARE(retried.lastError, std::nullopt);
        QVERIFY(f->row(QStringLiteral("i1"))->localDirty);
        QCOMPARE(f->row(QStringLiteral("i1"))->syncStatus, QStringLiteral("pending"));

        const std::vector<ConflictRow> rows = f->conflicts();
        QCOMPARE(rows[0].resolution, QStringLiteral("keep_remote"));
        QCOMPARE(rows[1].resolution, QStringLiteral("keep_local"));
        // The resolution time comes from the clock given to the cubit, so it can be compared
        // exactly.
        QCOMPARE(rows[1].resolvedAt, std::optional<QDateTime>(f->clock.nowUtc()));
    }

    // Both versions survive: the server's is copied aside under the conflict name, and the
    // local edits are queued again behind that copy, so the push cannot overwrite the
    // server's version before it was copied.
    void keepBothKeepsTheLocalVersion()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("rapport.docx"), QStringLiteral("p1"), true);
        // A payload that must come through unchanged: the entry queued again is compared with it
        // at the end.
        const QJsonObject edit { { "localPath", "/home/u/Korvane/rapport.docx" } };
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("failed"), QStringLiteral("update_content"), edit);
        const qint64 id = f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);

        resolveWith(ConflictResolver::kKeepBoth, id);
        const std::vector<SyncJournalData> outbox = f->outbox();
        // The order is the point. The failed entry is canceled and a new one goes in after
        // create_fork, because reviving the old entry in place would put the push ahead of the
        // copy.
        QCOMPARE(
            states(), (QStringList { "update_content:canceled", "create_fork:pending", "update_content:pending" }));
        const QJsonObject fork = QJsonDocument::fromJson(outbox[1].payload.toUtf8()).object();
        // The copy is made from the item's own id, under the marked name, in the parent folder of
        // the cached row.
        QCOMPARE(fork,
            (QJsonObject { { "sourceItemId", "i1" }, { "name", "rapport (conflit).docx" }, { "parentId", "p1" } }));
        // The copy has an id of its own, so its entry does not count as work on the original item.
        QVERIFY(outbox[1].itemId && *outbox[1].itemId != QLatin1String("i1"));
        QCOMPARE(outbox[2].itemId, std::optional<QString>(QStringLiteral("i1")));
        QCOMPARE(QJsonDocument::fromJson(outbox[2].payload.toUtf8()).object(), edit);
        QVERIFY(f->row(QStringLiteral("i1"))->localDirty);
        QCOMPARE(f->conflicts()[0].resolution, QStringLiteral("keep_both"));
    }

    // There is no cached row for this item, so no create_fork is queued. The open entry is still
    // canceled and the edit queued again, so the local version is kept.
    void keepBothOfAnUncachedItemQueuesNoCopy()
    {
        f->addOutboxEntry(QStringLiteral("gone"), QStringLiteral("pending"));
        const qint64 id = f->addConflict(QStringLiteral("gone"), QStringLiteral("update_delete"), 100);
        resolveWith(ConflictResolver::kKeepBoth, id);
        QCOMPARE(states(), (QStringList { "update_content:canceled", "update_content:pending" }));
    }

    // A resolution that fails leaves the conflict pending and says why on the screen.
    void failedResolutionStaysPending()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"), QStringLiteral("root"), true);
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("failed"));
        const qint64 id = f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);
        ConflictsCubit cubit(*f->conflictStore, f->clock);
        // Loaded first, so the cubit is in the state that can carry a resolution error beside its
        // list.
        runTask(cubit.load());
        // The outbox refuses every change from now on.
        refuseWrites(
            *f->database, QStringLiteral("sync_journal"), QStringLiteral("UPDATE"), QStringLiteral("outbox locked"));

        runTask(cubit.keepRemote(id));
        // as() gives null when the cubit is in another state, so this also shows that the failure
        // did not replace the list with the error state.
        const auto* loaded = cubit.as<ConflictsLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->conflicts.size(), 1u);
        QVERIFY(loaded->resolutionError && loaded->resolutionError->contains(QStringLiteral("outbox locked")));
        // Neither the conflict row nor the dirty flag has moved: a resolution whose outbox update
        // fails leaves nothing half done.
        QCOMPARE(f->conflicts()[0].resolution, QStringLiteral("pending"));
        QVERIFY(f->row(QStringLiteral("i1"))->localDirty);
    }

    void loadSortsNewestFirstWithCachedDetails()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"));
        f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);
        f->addConflict(QStringLiteral("ghost"), QStringLiteral("remote_fork"), 300);
        // Inserted last but dated between the other two, so the order of insertion cannot pass for
        // the order of time.
        const qint64 middle = f->addConflict(QStringLiteral("i1"), QStringLiteral("update_delete"), 200);
        ConflictsCubit cubit(*f->conflictStore, f->clock);
        runTask(cubit.load());
        // A reference into the cubit's current state, good only until the next call changes it;
        // the check after the resolution reads the state again.
        const std::vector<ConflictView>& views = cubit.as<ConflictsLoaded>()->conflicts;
        QCOMPARE(views.size(), 3u);
        QCOMPARE(views[0].itemId, QStringLiteral("ghost"));
        // No cached row for "ghost": the details stay empty and the conflict is listed all the
        // same.
        QCOMPARE(views[0].name, std::nullopt);
        QCOMPARE(views[0].sizeBytes, std::nullopt);
        QCOMPARE(views[1].id, middle);
        QCOMPARE(views[1].name, std::optional<QString>(QStringLiteral("a.txt")));
        QCOMPARE(views[1].sizeBytes, std::optional<qint64>(2048));

        // Resolving one row of an item leaves its other row pending.
        runTask(cubit.keepRemote(middle));
        QCOMPARE(cubit.as<ConflictsLoaded>()->conflicts.size(), 2u);
    }

    void loadErrorIsShown()
    {
        ConflictsCubit cubit(*f->conflictStore, f->clock);
        // Closed after the cubit is built, so it is the load itself that meets the closed
        // database.
        runTask(f->database->close());
        runTask(cubit.load());
        QVERIFY(cubit.as<ConflictsError>());
    }

    void countFollowsInsertsAndResolutions()
    {
        // No call refreshes the count in this test; it has to follow the table by itself, which is
        // why each step waits for the new value.
        ConflictsCountCubit count(*f->detector);
        QCOMPARE(count.value(), 0);
        f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);
        QVERIFY(waitUntil([&] { return count.value() == 1; }));
        const qint64 second = f->addConflict(QStringLiteral("i2"), QStringLiteral("update_update"), 100);
        QVERIFY(waitUntil([&] { return count.value() == 2; }));
        // Attached once both inserts have been seen, so it records only what the resolution
        // causes.
        QSignalSpy changes(&count, &StateHolderBase::stateChanged);
        runTask(f->detector->resolve(second, ConflictResolver::kKeepRemote));
        QVERIFY(waitUntil([&] { return count.value() == 1; }));
        // One resolution gives one change of state, with no repeat of the same value.
        QCOMPARE(changes.size(), 1);
    }
};

// Q_OBJECT in a .cpp file: the moc output is included after the class.
KORVANE_TEST(ConflictsTest)
#include "conflicts_test.moc"

/*
 * Drives the trash cubit and the restorer against a fake HTTP service, then checks the requests
 * that arrived, the deletion events and the locally cached rows. Each test builds its own
 * TrashFixture, so no state passes between tests. A typical run fills the fake trash, caches the
 * same ids as trashed rows, loads the drive, acts, and lets the events settle before counting list
 * requests, because an event can itself cause a reload.
 */
#include "support/test_registry.h"
#include "trash_fixture.h"

#include <QJsonArray>
#include <QTest>

// Lets test columns carry the counts in a QVariant; the macro specialises a global template, so it
// stands outside the namespace.
Q_DECLARE_METATYPE(korvane::TrashRestoreCounts)

namespace korvane::test {

// Qt Test runs the private slots, and a slot ending in _data supplies the rows of its namesake. A
// Q_OBJECT class in a .cpp needs its moc output included at the end.
class TrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void furtherPage_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("hasMore");
        const QJsonArray one { QJsonObject { { "id", "a" }, { "name", "a" } } };
        // More pages exist only while page is below totalPages: 2 of 3 gives true, 3 of 3 false.
        // Missing pagination, or a number in its place, reads as the last page and not as an
        // error.
        QTest::newRow("no pagination") << QJsonObject { { "data", one } } << false;
        QTest::newRow("page 2 of 3") << QJsonObject { { "data", one }, { "pagination", QJsonObject { { "page", 2 }, { "totalPages", 3 } } } }
                                     << true;
        QTest::newRow("last page") << QJsonObject { { "data", one }, { "pagination", QJsonObject { { "page", 3 }, { "totalPages", 3 } } } }
                                   << false;
        QTest::newRow("pagination of another type") << QJsonObject { { "data", one }, { "pagination", 4 } } << false;
    }
    void furtherPage()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, hasMore);
        TrashFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::json(200, body));
        runTask(f.cubit->load(QStringLiteral("d1")));
        // The expected state borrows the items of the actual one, so this line judges only the
        // other fields; the ids are compared on the next.
        QCOMPARE(*f.cubit->as<TrashLoaded>(), (TrashLoaded { f.cubit->as<TrashLoaded>()->items, hasMore, false }));
        QCOMPARE(f.listedIds(), QStringList { "a" });
    }

    void pagesAppendUntilTheLast()
    {
        TrashFixture f;
        QVERIFY(f.started);
        runTask(f.cubit->loadMore());
        QVERIFY(f.cubit->is<TrashInitial>());
        // Fifty ids at 20 a page come as 20, 20 and 10, so load and two loadMore calls list them
        // all. One more loadMore finds hasMore false and sends nothing, leaving 3 requests.
        f.trash.add("d1", numberedIds("t", 50));
        runTask(f.cubit->load(QStringLiteral("d1")));
        QCOMPARE(f.service.lastRequest().rawQuery, QByteArray("page=1&size=20"));
        runTask(f.cubit->loadMore());
        runTask(f.cubit->loadMore());
        QCOMPARE(f.listedIds(), numberedIds("t", 50));
        QVERIFY(!f.cubit->as<TrashLoaded>()->hasMore);
        runTask(f.cubit->loadMore());
        QCOMPARE(f.listRequests(), 3);
    }

    void restoringOneItem()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.trash.add("d1", { "a", "b" });
        f.cacheAsTrashed("d1", { "a" });
        runTask(f.cubit->load(QStringLiteral("d1")));
        // A copy, since the restore replaces the loaded state that owns this list.
        const DriveItem a = f.cubit->as<TrashLoaded>()->items.first();
        QVERIFY(runTask(f.cubit->restore(a)));
        QVERIFY(f.settled(1));
        QCOMPARE(f.events, (QList<DeletionEvent> { { "d1", { "a" }, DeletionOperation::Restored } }));
        // The first request is the load, the second the reload after the restore, counted only
        // once things have settled.
        QCOMPARE(f.listRequests(), 2);
        QCOMPARE(f.listedIds(), QStringList { "b" });
        const std::optional<DriveItemRow> row = f.row("a");
        QVERIFY(row);
        QVERIFY(!row->isTrashed);
        QCOMPARE(row->name, QStringLiteral("a.txt"));
        QCOMPARE(row->syncStatus, QStringLiteral("synced"));
    }

    // A refusal ends in TrashError and changes nothing else: no event, no reload beyond the first
    // list request, and the cached row stays trashed.
    void refusedRestoreReportsAndLeavesAll()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.trash.add("d1", { "a" });
        f.trash.refuseRestore({ "a" });
        f.cacheAsTrashed("d1", { "a" });
        runTask(f.cubit->load(QStringLiteral("d1")));
        QVERIFY(!runTask(f.cubit->restore(f.cubit->as<TrashLoaded>()->items.first())));
        QCOMPARE(f.cubit->as<TrashError>()->failure.kind(), FailureKind::Forbidden);
        QCOMPARE(f.listRequests(), 1);
        QVERIFY(f.events.isEmpty());
        QVERIFY(f.row("a")->isTrashed);
    }

    void restoreAllAnnouncesOncePerDrive()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.trash.add("d1", { "a", "c" });
        f.trash.add("d2", { "b" });
        f.trash.refuseRestore({ "x" });
        auto item = [](const QString& driveId, const QString& id) {
            DriveItem result;
            result.driveId = driveId;
            result.id = id;
            return result;
        };
        const TrashRestoreOutcome outcome = runTask(f.restorer->restoreAll(
            { item("d1", "a"), item("d2", "b"), item("d1", "x"), item("d1", "c") }));
        QStringList restored;
        for (const DriveItem& done : outcome.restored)
            restored << done.id;
        // Results keep the input order a, b, c, although b belongs to d2 and lies between two
        // items of d1. Grouping by drive shows only in the events, where a and c share one.
        QCOMPARE(restored, QStringList({ "a", "b", "c" }));
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.failures.first().first.id, QStringLiteral("x"));
        QVERIFY(waitUntil([&] { return f.events.size() == 2; }));
        QCOMPARE(f.events, (QList<DeletionEvent> { { "d1", { "a", "c" }, DeletionOperation::Restored },
                               { "d2", { "b" }, DeletionOperation::Restored } }));
        // This test cached no row beforehand, so the restore itself has to write it.
        QVERIFY(f.row("c"));
    }

    void restoringEverythingListed_data()
    {
        QTest::addColumn<int>("inTrash");
        QTest::addColumn<int>("loadedPages");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("lying");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<TrashRestoreCounts>("counts");
        QTest::addColumn<int>("events");
        // Thirteen pages of 20 cover all 250 ids and a batch takes at most 100, hence three
        // batches with one event each. The counts give the refused first, then the restored.
        QTest::newRow("250 listed go in 100, 100, 50") << 250 << 13 << QStringList {} << false
                                                       << QList<int> { 100, 100, 50 } << TrashRestoreCounts { 0, 250 } << 3;
        // Only 20 ids are listed at first; listing again after each batch brings 20 more, then the
        // last 5.
        QTest::newRow("more in the trash than listed") << 45 << 1 << QStringList {} << false
                                                       << QList<int> { 20, 20, 5 } << TrashRestoreCounts { 0, 45 } << 3;
        QTest::newRow("every id refused, one pass") << 3 << 1 << numberedIds("t", 3) << false << QList<int> { 3 }
                                                    << TrashRestoreCounts { 3, 0 } << 0;
        // The first batch restores 19 and is refused t2. The next listing holds t2 and the one id
        // left, and only the latter is sent, which makes 20 restored and 1 refused.
        QTest::newRow("refused ids are not asked again") << 21 << 1 << QStringList { "t2" } << false
                                                         << QList<int> { 20, 1 } << TrashRestoreCounts { 1, 20 } << 2;
        // The restored ids stay in the listing, so the loop can end only by not sending an id
        // twice.
        QTest::newRow("a service that keeps listing what it restored") << 3 << 1 << QStringList {} << true
                                                                       << QList<int> { 3 } << TrashRestoreCounts { 0, 3 } << 1;
    }
    void restoringEverythingListed()
    {
        QFETCH(int, inTrash);
        QFETCH(int, loadedPages);
        QFETCH(QStringList, refused);
        QFETCH(bool, lying);
        QFETCH(QList<int>, chunks);
        QFETCH(TrashRestoreCounts, counts);
        QFETCH(int, events);
        TrashFixture f;
        QVERIFY(f.started);
        const QStringList ids = numberedIds("t", inTrash);
        f.trash.add("d1", ids);
        f.trash.refuseRestore(QSet<QString>(refused.begin(), refused.end()));
        f.trash.lieAboutRestoring(lying);
        f.cacheAsTrashed("d1", ids);
        runTask(f.cubit->load(QStringLiteral("d1")));
        // load has already fetched page 1, so 13 pages take 12 further calls.
        for (int page = 1; page < loadedPages; ++page)
            runTask(f.cubit->loadMore());
        const std::optional<TrashRestoreCounts> result = runTask(f.cubit->restoreAllListed(), 60000);
        QVERIFY(result);
        QCOMPARE(*result, counts);
        QList<int> sent;
        for (const RecordedRequest& request : f.service.requestsTo("POST", "/api/v1/drives/:d/trash:restoreBatch"))
            sent << int(request.jsonObject().value("itemIds").toArray().size());
        QCOMPARE(sent, chunks);
        // One event per batch that restored something; each settles without a reload of its own.
        const int listsBefore = f.listRequests();
        QVERIFY(f.settled(events));
        QCOMPARE(f.listRequests(), listsBefore);
        int restoredRows = 0;
        for (const QString& id : ids) {
            if (!f.row(id)->isTrashed)
                ++restoredRows;
        }
        QCOMPARE(restoredRows, counts.restored);
    }

    // Without a loaded drive, and with a loaded but empty trash, the answer is an empty optional
    // rather than zero counts, and no batch is sent.
    void restoreAllWithNothingListedDoesNothing()
    {
        TrashFixture f;
        QVERIFY(f.started);
        QVERIFY(!runTask(f.cubit->restoreAllListed()));
        runTask(f.cubit->load(QStringLiteral("d1")));
        QVERIFY(!runTask(f.cubit->restoreAllListed()));
        QCOMPARE(f.batchRequests(), 0);
    }

    // Unlike a restore, a permanent deletion removes the cached row itself.
    void deletingForGood()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.trash.add("d1", { "a", "b" });
        f.cacheAsTrashed("d1", { "a", "b" });
        runTask(f.cubit->load(QStringLiteral("d1")));
        runTask(f.cubit->remove(f.cubit->as<TrashLoaded>()->items.first()));
        QVERIFY(f.settled(1));
        QCOMPARE(f.events, (QList<DeletionEvent> { { "d1", { "a" }, DeletionOperation::PermanentlyDeleted } }));
        QCOMPARE(f.listRequests(), 2);
        QVERIFY(!f.row("a"));
        QVERIFY(f.row("b"));
    }

    void emptying_data()
    {
        QTest::addColumn<QStringList>("inTrash");
        QTest::addColumn<QJsonArray>("failed");
        QTest::addColumn<int>("events");
        QTest::newRow("two deleted") << QStringList { "a", "b" } << QJsonArray {} << 1;
        QTest::newRow("nothing deleted") << QStringList {} << QJsonArray {} << 0;
        // An already empty trash may refuse without naming an item: counted, not a parse error.
        QTest::newRow("refusal without id") << QStringList { "a" }
                                            << QJsonArray { QJsonObject { { "errorCode", "ALREADY_EMPTY" } } } << 1;
    }
    void emptying()
    {
        QFETCH(QStringList, inTrash);
        QFETCH(QJsonArray, failed);
        QFETCH(int, events);
        TrashFixture f;
        QVERIFY(f.started);
        QVERIFY(!runTask(f.cubit->emptyTrash()));
        f.trash.add("d1", inTrash);
        f.trash.setEmptyFailures(failed);
        f.cacheAsTrashed("d1", inTrash);
        runTask(f.cubit->load(QStringLiteral("d1")));
        const std::optional<BatchDeleteResult> result = runTask(f.cubit->emptyTrash());
        QVERIFY(result);
        QCOMPARE(result->deleted, inTrash);
        QCOMPARE(result->failed.size(), failed.size());
        if (!failed.isEmpty())
            QCOMPARE(result->failed.first(), (BatchDeleteFailure { QString(), "ALREADY_EMPTY", QString() }));
        QVERIFY(f.settled(events));
        // The second request is the reload after emptying. It is also due in the row without
        // events, so it cannot depend on one.
        QCOMPARE(f.listRequests(), 2);
        for (const QString& id : inTrash)
            QVERIFY(!f.row(id));
    }

    void eventsOfOtherScreensReload()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.trash.add("d1", { "a" });
        runTask(f.cubit->load(QStringLiteral("d1")));
        f.trash.add("d1", { "b" });
        // The event names d2 while d1 is shown, yet the list is fetched again; b can appear only
        // through that reload.
        f.deletions.emitEvent({ "d2", { "z" }, DeletionOperation::Trashed });
        QVERIFY(waitUntil([&] { return f.listedIds() == QStringList({ "a", "b" }); }));
        QCOMPARE(f.listRequests(), 2);
    }

    void failedLoadShowsTheFailure()
    {
        TrashFixture f;
        QVERIFY(f.started);
        f.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::error(500, "panne"));
        runTask(f.cubit->load(QStringLiteral("d1")));
        QCOMPARE(f.cubit->as<TrashError>()->failure.kind(), FailureKind::Server);
    }
};

KORVANE_TEST(TrashTest)

} // namespace korvane::test

#include "trash_test.moc"

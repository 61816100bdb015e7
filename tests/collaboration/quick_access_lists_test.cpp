/*
 * Checks the paging, parsing and state changes of the shared, recent and starred lists by running
 * their holders and datasources against a loopback TLS service. A test builds a ListsFixture,
 * scripts answers per route, drives a cubit or datasource with runTask, then compares the
 * resulting state or data with what is expected, often together with the requests the service
 * recorded. Registering a route again replaces its answer, which is how a working service is
 * turned into a failing one halfway through. Races are made repeatable by holding an answer back,
 * acting while it is pending, and releasing it before the task is awaited.
 */
#include "core/common/clock.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/collaboration/data/favorites_remote_datasource.h"
#include "features/collaboration/data/recent_remote_datasource.h"
#include "features/collaboration/data/shared_with_me_remote_datasource.h"
#include "features/files/application/deletion_broadcaster.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest/QTest>
#include <memory>
#include <variant>

using namespace korvane;
using namespace korvane::test;

namespace {

// The name is derived from the id, so a test knows what to expect back from the id alone:
// itemJson("full") is named "full.txt". The drive defaults to "d1", which the unstar test later
// looks for in the request path.
QJsonObject itemJson(const QString& id, const QString& driveId = QStringLiteral("d1"))
{
    return QJsonObject { { "id", id }, { "driveId", driveId }, { "name", id + ".txt" }, { "type", "FILE" } };
}

// The item is nested under its own key beside the share facts, so a shared list cannot be served
// with bare items. No recipients and no sharer are given here; sharedItemReading builds its own
// elements for those.
QJsonObject shareJson(const QString& id, bool publicLink = false)
{
    return QJsonObject { { "item", itemJson(id) }, { "share", QJsonObject { { "permission", "EDIT" } } },
        { "sharedAt", "2026-03-01T10:00:00Z" }, { "publicLink", publicLink } };
}

// `count` items named <prefix><first>…, as one page of the service.
QJsonArray numbered(const QString& prefix, int first, int count, bool shares)
{
    QJsonArray items;
    // Ids run from first to first + count - 1: prefix "s", first 20 and count 10 give s20 to s29.
    // A count of 0 skips the loop and yields an empty page, which the paging handlers rely on past
    // the end.
    for (int k = first; k < first + count; ++k) {
        const QString id = prefix + QString::number(k);
        items.append(shares ? shareJson(id) : itemJson(id));
    }
    return items;
}

// The loopback service holding `stored` shared items, `stored` recent items and the
// starred items, paged as the service pages them (the page number echoed as asked).
struct ListsFixture {
    // The service is started before its base URL is read, and the client is built before the
    // datasources that take it. A failed start is only remembered in started, because QVERIFY
    // returns just from the function it stands in; the tests check the flag themselves.
    ListsFixture()
        : service(FakeService::Tls)
    {
        started = service.start();
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        shares = std::make_unique<SharedWithMeRemoteDatasource>(*client, clock);
        favorites = std::make_unique<FavoritesRemoteDatasource>(*client, clock);
        recents = std::make_unique<RecentRemoteDatasource>(*client, clock);
    }

    // Pages count from 0 here. With 45 stored, page 2 starts at 40 and qBound(0, 5, 20) leaves 5
    // items; page 3 starts at 60, where the remainder of -15 is raised to 0 and the page is empty.
    // The handler captures stored by value, so it stays valid after this method returns.
    void serveShares(int stored)
    {
        service.on("GET", "/api/v1/drives/shared-with-me", [stored](const RecordedRequest& request) {
            const int page = request.queryItem("page").toInt();
            const int first = page * 20;
            return FakeResponse::page(numbered("s", first, qBound(0, stored - first, 20), true), page, 20, stored);
        });
    }
    // The recent route is asked by offset but answers with a page number counted from 1: offset 40
    // is echoed as page 3. That differs from the shared route, so a full recent list ends on its
    // last page without an extra empty request.
    void serveRecents(int stored)
    {
        service.on("GET", "/api/v1/drives/recent-items", [stored](const RecordedRequest& request) {
            const int offset = request.queryItem("offset").toInt();
            const int page = offset / 20 + 1;
            return FakeResponse::page(numbered("r", offset, qBound(0, stored - offset, 20), false), page, 20, stored);
        });
    }
    // The answer is fixed: a DELETE on the service does not change it. A reload after unstarring
    // therefore brings the removed item back, which the unstar test uses to tell a reload from a
    // purely local removal.
    void serveStarred(const QStringList& ids)
    {
        QJsonArray items;
        for (const QString& id : ids)
            items.append(itemJson(id));
        service.on("GET", "/api/v1/starred", FakeResponse::data(items));
    }
    // Gives one entry per recorded GET, in the order of arrival, so comparing the whole list
    // checks the values, the order and the number of requests at once.
    QStringList asked(const QString& path, const QString& key) const
    {
        QStringList values;
        for (const RecordedRequest& request : service.requestsTo("GET", path))
            values << request.queryItem(key);
        return values;
    }

    // Members are destroyed in reverse order, so the datasources go first, then the client, then
    // the clock and the service they were built on. Keep that order when adding a member.
    FakeService service;
    bool started = false;
    // Time stands still unless a test moves it, so a date that falls back to the current time can
    // be compared exactly.
    ManualClock clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC) };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<SharedWithMeRemoteDatasource> shares;
    std::unique_ptr<FavoritesRemoteDatasource> favorites;
    std::unique_ptr<RecentRemoteDatasource> recents;
};

// Any state other than SharedWithMeLoaded gives an empty list, so a test that ends in an error
// fails on a comparison instead of dereferencing a null pointer.
QStringList sharedIds(const SharedItemsCubit& cubit)
{
    QStringList ids;
    if (const auto* loaded = cubit.as<SharedWithMeLoaded>()) {
        for (const SharedItem& shared : loaded->items)
            ids << shared.item.id;
    }
    return ids;
}

// Keeps the order of the items, so comparing the result also checks the order of the list.
QStringList itemIds(const QList<DriveItem>& items)
{
    QStringList ids;
    for (const DriveItem& item : items)
        ids << item.id;
    return ids;
}

// Every state a holder publishes, in order.
template <typename State, typename Holder>
std::shared_ptr<QList<State>> recordStates(Holder& holder)
{
    // The slot holds its own share of the list, so recording goes on even if the caller drops the
    // returned pointer. The state is read inside the slot, at the moment of the signal; the state
    // held before the connection is not recorded, so callers connect after the first load to see
    // only what follows.
    auto states = std::make_shared<QList<State>>();
    QObject::connect(&holder, &StateHolderBase::stateChanged, &holder, [states, &holder] { states->append(holder.state()); });
    return states;
}

} // namespace

// The shared, starred and recent lists over the loopback service.
class QuickAccessListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pages are asked from 0 on; a further page exists while the service says so and the
    // last page brought something, so an exact last page costs one empty request.
    void sharedPaging_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("held");
        // 15 items fit on page 0, yet page 1 is asked as well and comes back empty, since
        // qBound(0, 15 - 20, 20) is 0; that empty page ends the paging. The row with 45 receives
        // 20, 20, 5 and 0 items in the same way, while an empty first page asks for nothing
        // further.
        QTest::newRow("one page") << 15 << QStringList { "0", "1" } << 15;
        QTest::newRow("three pages") << 45 << QStringList { "0", "1", "2", "3" } << 45;
        QTest::newRow("nothing shared") << 0 << QStringList { "0" } << 0;
    }
    void sharedPaging()
    {
        QFETCH(int, stored);
        QFETCH(QStringList, pages);
        QFETCH(int, held);
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveShares(stored);
        SharedWithMeCubit cubit(*fixture.shares);
        runTask(cubit.load());
        // The loop also stops when the state is no longer a loaded list, so a failed page ends the
        // test with a wrong request list instead of looping for ever.
        while (cubit.as<SharedWithMeLoaded>() && cubit.as<SharedWithMeLoaded>()->hasMore)
            runTask(cubit.loadMore());
        QCOMPARE(fixture.asked("/api/v1/drives/shared-with-me", "page"), pages);
        QCOMPARE(fixture.asked("/api/v1/drives/shared-with-me", "size").value(0), QStringLiteral("20"));
        QCOMPARE(sharedIds(cubit).size(), held);
        // With nothing held the index is -1; QList::value returns an empty string for an index out
        // of range, which matches the expected QString().
        QCOMPARE(sharedIds(cubit).value(held - 1), held ? QStringLiteral("s%1").arg(held - 1) : QString());
    }

    // The further-page rule, for both the shared and the recent lists.
    void hasMore_data()
    {
        QTest::addColumn<QJsonValue>("pagination");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("expected");
        // The rows pin down one rule: more exists when page is below totalPages and the page
        // brought at least one element. So 0 of 1 says more (0 < 1), 1 of 1 does not, and 1 of 5
        // with no elements does not either, which keeps a wrong total from causing endless
        // requests.
        const auto block = [](int page, int total) { return QJsonValue(QJsonObject { { "page", page }, { "totalPages", total } }); };
        QTest::newRow("no pagination") << QJsonValue() << 3 << false;
        QTest::newRow("pagination not an object") << QJsonValue(QJsonArray { 1 }) << 3 << false;
        QTest::newRow("0 of 1") << block(0, 1) << 3 << true;
        QTest::newRow("1 of 1") << block(1, 1) << 3 << false;
        QTest::newRow("1 of 2") << block(1, 2) << 3 << true;
        QTest::newRow("empty page says more") << block(1, 5) << 0 << false;
    }
    void hasMore()
    {
        QFETCH(QJsonValue, pagination);
        QFETCH(int, count);
        QFETCH(bool, expected);
        ListsFixture fixture;
        QVERIFY(fixture.started);
        // Both routes get the same pagination block but elements of their own form: the path
        // containing "shared" gets items wrapped in a share, the recent route gets bare items.
        // With the wrong form the elements would be skipped, and a page without elements never
        // says more.
        for (const char* path : { "/api/v1/drives/shared-by-me", "/api/v1/drives/recent-items" }) {
            const bool shares = QByteArray(path).contains("shared");
            QJsonObject body { { "data", numbered("x", 0, count, shares) } };
            if (!pagination.isUndefined())
                body.insert("pagination", pagination);
            fixture.service.on("GET", QString::fromLatin1(path), FakeResponse::json(200, body));
        }
        // Both directions of sharing publish the same loaded state, so the by-me holder is read
        // through SharedWithMeLoaded too.
        SharedByMeCubit byMe(*fixture.shares);
        runTask(byMe.load());
        QVERIFY(byMe.as<SharedWithMeLoaded>());
        QCOMPARE(byMe.as<SharedWithMeLoaded>()->hasMore, expected);
        // Declared before the cubit that is given it, so that it is destroyed after the cubit.
        DeletionBroadcaster deletions;
        RecentFilesCubit recent(*fixture.recents, deletions);
        runTask(recent.load());
        QVERIFY(recent.as<RecentFilesLoaded>());
        QCOMPARE(recent.as<RecentFilesLoaded>()->hasMore, expected);
    }

    // The share facts and their fallbacks; elements that are no object or have no item
    // id are skipped rather than failing the page.
    void sharedItemReading()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        // Five elements of which two are readable: "bare" has only an item and exercises the
        // fallbacks, "full" carries each fact. The others are a plain string, an item without an
        // id and a share without an item.
        const QJsonArray data { QJsonObject { { "item", itemJson("bare") } },
            QJsonObject { { "item", itemJson("full") },
                { "share", QJsonObject { { "permission", "comment" }, { "recipients", QJsonArray { "a", "b", "c" } } } },
                { "sharedByUserId", "u7" }, { "sharedAt", "2026-02-01T08:30:00Z" }, { "publicLink", true } },
            QStringLiteral("text"), QJsonObject { { "item", QJsonObject { { "name", "no id" } } } },
            QJsonObject { { "share", QJsonObject {} } } };
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::data(data));
        // The datasource is called directly, without a cubit, so the parsed page can be inspected.
        // The references taken below point into this local page.
        const ListPage<SharedItem> page = runTask(fixture.shares->loadShared(0));
        QCOMPARE(page.items.size(), 2);
        // An answer without a pagination block is told apart from one with a block: the field
        // stays empty rather than holding zeros.
        QVERIFY(!page.pagination);
        const SharedItem& bare = page.items.at(0);
        QCOMPARE(bare.permission, QStringLiteral("VIEW"));
        QCOMPARE(bare.recipientCount, 0);
        QCOMPARE(bare.sharedByUserId, QString());
        QCOMPARE(bare.publicLink, false);
        // A missing share date falls back to the clock's current time, exact here because the
        // clock does not move.
        QCOMPARE(bare.sharedAt.toUTC(), fixture.clock.nowUtc());
        const SharedItem& full = page.items.at(1);
        QCOMPARE(full.item.name, QStringLiteral("full.txt"));
        // The permission is kept as the service spelled it, here in lower case; it is not
        // normalised while reading.
        QCOMPARE(full.permission, QStringLiteral("comment"));
        QCOMPARE(full.recipientCount, 3);
        QCOMPARE(full.sharedByUserId, QStringLiteral("u7"));
        QCOMPARE(full.sharedAt.toUTC(), QDateTime(QDate(2026, 2, 1), QTime(8, 30), Qt::UTC));
        QCOMPARE(full.publicLink, true);
    }

    // A failed further page shows the error (the retry snackbar) and then the list as
    // it was, which can ask for the same page again.
    void sharedFurtherPageFails()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveShares(30);
        SharedWithMeCubit cubit(*fixture.shares);
        runTask(cubit.load());
        // A copy, not the pointer from as(): the state it points to is replaced by loadMore, and
        // the final comparison needs the old value.
        const SharedWithMeLoaded before = *cubit.as<SharedWithMeLoaded>();
        fixture.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::error(500, "panne"));
        const auto states = recordStates<SharedWithMeState>(cubit);
        runTask(cubit.loadMore());
        // The three states are the list marked as loading more, the error, and the earlier list.
        // Equality with the copy also proves that the loading mark is gone, without which a second
        // loadMore could be refused.
        QCOMPARE(states->size(), 3);
        QVERIFY(std::holds_alternative<SharedWithMeLoaded>(states->at(0)));
        QVERIFY(std::get<SharedWithMeLoaded>(states->at(0)).loadingMore);
        QVERIFY(std::holds_alternative<SharedWithMeError>(states->at(1)));
        QCOMPARE(states->at(2), SharedWithMeState(before));
        fixture.serveShares(30);
        runTask(cubit.loadMore());
        // Page 1 appears twice because the failure did not move the page count on: the first is
        // the failed request, the second the retry that brings the last 10 of 30 items.
        QCOMPARE(fixture.asked("/api/v1/drives/shared-with-me", "page"), (QStringList { "0", "1", "1" }));
        QCOMPARE(sharedIds(cubit).size(), 30);
    }

    // "Charger plus" pressed twice asks once; a load while a page is on its way wins and
    // the late page is dropped.
    void sharedLoadWinsOverLoadMore()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveShares(30);
        SharedWithMeCubit cubit(*fixture.shares);
        runTask(cubit.load());
        // The ids of the held page start with "late", so if its items slipped into the list they
        // could be recognised.
        fixture.service.on("GET", "/api/v1/drives/shared-with-me",
            FakeResponse::page(numbered("late", 0, 10, true), 1, 20, 30).holdAfter(0));
        // A QCoro task starts running when it is called, so the request is under way before
        // anything awaits it. The second loadMore runs to its end while the first is pending and
        // must send nothing.
        QCoro::Task<> more = cubit.loadMore();
        runTask(cubit.loadMore());
        // Waits until the service really holds the request; otherwise the reload could overtake it
        // and the race would not be the one meant.
        QVERIFY(waitUntil([&] { return fixture.service.heldCount() == 1; }));
        // Registers an answer that is not held, so the reload can finish while the older page is
        // still waiting.
        fixture.serveShares(30);
        runTask(cubit.load());
        fixture.service.releaseHeld();
        // The released task is awaited before the checks, so the late answer has been handled by
        // then and its absence from the list means it was dropped.
        runTask(std::move(more));
        QCOMPARE(fixture.asked("/api/v1/drives/shared-with-me", "page"), (QStringList { "0", "1", "0" }));
        QCOMPARE(sharedIds(cubit).size(), 20);
        QVERIFY(!sharedIds(cubit).contains("late0"));
    }

    // Offsets follow the items received; a load during a further page wins.
    void recentOffsets()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveRecents(45);
        DeletionBroadcaster deletions;
        RecentFilesCubit cubit(*fixture.recents, deletions);
        runTask(cubit.load());
        runTask(cubit.loadMore());
        runTask(cubit.loadMore());
        // Each offset is the number of items received so far: 20 after the first page, 40 after
        // the second. The third answer brings the last 5.
        QCOMPARE(fixture.asked("/api/v1/drives/recent-items", "offset"), (QStringList { "0", "20", "40" }));
        QCOMPARE(fixture.asked("/api/v1/drives/recent-items", "limit").value(0), QStringLiteral("20"));
        QCOMPARE(cubit.as<RecentFilesLoaded>()->items.size(), 45);
        QVERIFY(!cubit.as<RecentFilesLoaded>()->hasMore);
    }

    // The recent list ends in the error state here, whereas the shared list returns to its items
    // after the error. The loading mark must be cleared all the same, or no further page could be
    // asked for.
    void recentFurtherPageFails()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveRecents(30);
        DeletionBroadcaster deletions;
        RecentFilesCubit cubit(*fixture.recents, deletions);
        runTask(cubit.load());
        fixture.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::error(503, "indisponible"));
        runTask(cubit.loadMore());
        QVERIFY(cubit.is<RecentFilesError>());
        QVERIFY(!cubit.isLoadingMore());
    }

    // Deletions prune by id whatever the drive; restores and unlisted ids change nothing.
    void recentPruning_data()
    {
        // The operation travels as an int, which Qt Test can store without a metatype declaration
        // for the enum; the test casts it back.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("driveId");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("published");
        const QStringList all { "r0", "r1", "r2" };
        QTest::newRow("trashed") << int(DeletionOperation::Trashed) << "d1" << QStringList { "r1" } << QStringList { "r0", "r2" } << 1;
        // The listed items belong to "d1" while the event names another drive, so this row fails
        // if pruning ever starts to compare drives.
        QTest::newRow("deleted, other drive") << int(DeletionOperation::PermanentlyDeleted) << "elsewhere"
                                              << QStringList { "r0", "r2" } << QStringList { "r1" } << 1;
        // A published count of 0 means that an event which changes nothing must not publish an
        // identical list again.
        QTest::newRow("restored") << int(DeletionOperation::Restored) << "d1" << QStringList { "r1" } << all << 0;
        QTest::newRow("not listed") << int(DeletionOperation::Trashed) << "d1" << QStringList { "zz" } << all << 0;
    }
    void recentPruning()
    {
        QFETCH(int, operation);
        QFETCH(QString, driveId);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, kept);
        QFETCH(int, published);
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveRecents(3);
        DeletionBroadcaster deletions;
        RecentFilesCubit cubit(*fixture.recents, deletions);
        runTask(cubit.load());
        // Recording starts after the load, so the count covers only what the events cause.
        const auto states = recordStates<RecentFilesState>(cubit);
        deletions.emitEvent(DeletionEvent { driveId, QSet<QString>(ids.begin(), ids.end()), DeletionOperation(operation) });
        // A second, later event marks when the first has surely been delivered.
        bool delivered = false;
        QObject::connect(&deletions, &DeletionBroadcaster::events, &cubit, [&delivered] { delivered = true; });
        // Its id set is empty, so it prunes nothing and does not disturb the expected number of
        // states.
        deletions.emitEvent(DeletionEvent { "d1", {}, DeletionOperation::Trashed });
        QVERIFY(waitUntil([&] { return delivered; }));
        QCOMPARE(itemIds(cubit.as<RecentFilesLoaded>()->items), kept);
        QCOMPARE(states->size(), published);
    }

    // A holder closed while its answer travels publishes nothing more, nor after an event.
    void closedHoldersStayQuiet()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        // Both answers are held, so each holder can be closed at a moment when its request has
        // arrived but its answer has not.
        fixture.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::data(numbered("r", 0, 2, false)).holdAfter(0));
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(QJsonArray { itemJson("f") }).holdAfter(0));
        DeletionBroadcaster deletions;
        RecentFilesCubit recent(*fixture.recents, deletions);
        FavoritesCubit favorites(*fixture.favorites);
        QCoro::Task<> recentLoad = recent.load();
        QCoro::Task<> favoritesLoad = favorites.load();
        QVERIFY(waitUntil([&] { return fixture.service.heldCount() == 2; }));
        recent.close();
        favorites.close();
        fixture.service.releaseHeld();
        // The tasks are still awaited after closing: they must run to their end even though the
        // holders no longer publish.
        runTask(std::move(recentLoad));
        runTask(std::move(favoritesLoad));
        // Loading was the last state published before close; a loaded state here would mean that
        // the answer was still applied.
        QVERIFY(recent.is<RecentFilesLoading>());
        QVERIFY(favorites.is<FavoritesLoading>());
    }

    // The starred list: the first fifty only, non-objects and items without id skipped.
    void starredListing()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/starred",
            FakeResponse::data(QJsonArray { "text", itemJson("a"), QJsonObject { { "name", "x" } }, itemJson("b") }));
        const ListPage<DriveItem> page = runTask(fixture.favorites->listStarred());
        QCOMPARE(itemIds(page.items), (QStringList { "a", "b" }));
        const RecordedRequest request = fixture.service.lastRequest();
        QCOMPARE(request.queryItem("limit"), QStringLiteral("50"));
        QCOMPARE(request.queryItem("offset"), QStringLiteral("0"));
        // Data that is an object instead of an array reads as an empty list and does not throw.
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::data(QJsonObject { { "a", 1 } }));
        QVERIFY(runTask(fixture.favorites->listStarred()).items.isEmpty());
    }

    void starAndUnstarRequests()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        // The "*" method answers both PUT and DELETE on this route, until the PUT registration
        // further down takes over for starring.
        fixture.service.on("*", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::noContent());
        runTask(fixture.favorites->star("d 1", "i1"));
        runTask(fixture.favorites->star("d 1", "i1"));
        runTask(fixture.favorites->unstar("d 1", "i1"));
        const QList<RecordedRequest> puts = fixture.service.requestsTo("PUT", "/api/v1/drives/:driveId/items/:itemId/starred");
        QCOMPARE(puts.size(), 2);
        // The space in "d 1" must survive the trip through the path: it arrives as one parameter
        // with its original text, so ids are encoded when the URL is built. Starring twice also
        // sends two requests, as nothing is held back locally.
        QCOMPARE(puts.at(0).params.value("driveId"), QStringLiteral("d 1"));
        QCOMPARE(fixture.service.requestsTo("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred").size(), 1);
        fixture.service.on("PUT", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::error(403, "refus"));
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(fixture.favorites->star("d1", "i1")));
    }

    // Unstar: the item leaves at once under the busy layer; success lifts the layer, a
    // refusal shows the error and reloads the service's list.
    void unstar_data()
    {
        QTest::addColumn<QStringList>("starred");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("optimistic");
        QTest::addColumn<QStringList>("final");
        // The GET route keeps serving a and b after the deletion, so a final list of only b shows
        // that success keeps the local removal and does not take a reloaded list. In the refused
        // row the same fixed answer is what brings a back.
        QTest::newRow("success") << QStringList { "a", "b" } << false << QStringList { "b" } << QStringList { "b" };
        QTest::newRow("last item") << QStringList { "a" } << false << QStringList {} << QStringList {};
        QTest::newRow("refused") << QStringList { "a", "b" } << true << QStringList { "b" } << QStringList { "a", "b" };
    }
    void unstar()
    {
        QFETCH(QStringList, starred);
        QFETCH(bool, refused);
        QFETCH(QStringList, optimistic);
        QFETCH(QStringList, final);
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveStarred(starred);
        fixture.service.on("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred",
            refused ? FakeResponse::error(500, "panne") : FakeResponse::noContent());
        FavoritesCubit cubit(*fixture.favorites);
        runTask(cubit.load());
        // Copied out of the state, because unstar replaces the list that contains it.
        const DriveItem target = cubit.as<FavoritesLoaded>()->items.first();
        const auto states = recordStates<FavoritesState>(cubit);
        runTask(cubit.unstar(target));
        QVERIFY(!states->isEmpty());
        // The first state recorded after the call must be the optimistic one: the list without the
        // item, marked as mutating, before the outcome is known.
        const auto* first = std::get_if<FavoritesLoaded>(&states->first());
        QVERIFY(first);
        QVERIFY(first->mutating);
        QCOMPARE(itemIds(first->items), optimistic);
        if (refused)
            QVERIFY(std::any_of(states->begin(), states->end(), [](const FavoritesState& s) { return std::holds_alternative<FavoritesError>(s); }));
        // Both outcomes end in a loaded list without the busy mark; after a refusal the error is a
        // passing state that the reload replaces.
        QVERIFY(cubit.as<FavoritesLoaded>());
        QVERIFY(!cubit.as<FavoritesLoaded>()->mutating);
        QCOMPARE(itemIds(cubit.as<FavoritesLoaded>()->items), final);
        const RecordedRequest sent = fixture.service.requestsTo("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred").first();
        QCOMPARE(sent.params.value("itemId"), QStringLiteral("a"));
        QCOMPARE(sent.params.value("driveId"), QStringLiteral("d1"));
    }

    // When the reload after a refusal fails too, the body stays empty under the error.
    void unstarRefusedAndReloadFails()
    {
        ListsFixture fixture;
        QVERIFY(fixture.started);
        fixture.serveStarred({ "a" });
        fixture.service.on("DELETE", "/api/v1/drives/:driveId/items/:itemId/starred", FakeResponse::error(500, "panne"));
        FavoritesCubit cubit(*fixture.favorites);
        runTask(cubit.load());
        // Replaced only after the first load, so the list can be filled once and the reload is the
        // request that fails.
        fixture.service.on("GET", "/api/v1/starred", FakeResponse::error(500, "panne"));
        runTask(cubit.unstar(cubit.as<FavoritesLoaded>()->items.first()));
        QVERIFY(cubit.is<FavoritesError>());
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included below it; without
// that include its meta-object code would be missing.
KORVANE_TEST(QuickAccessListsTest)
#include "quick_access_lists_test.moc"

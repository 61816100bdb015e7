/*
 * Checks how the store of shared item ids follows folder listings and keeps its copy in the
 * preferences. The first test hands listings to the store directly and switches write failures on
 * and off. The second sends them through the files repository, whose callback passes the received
 * items to the store while two requests overlap.
 */
#include "features/files/data/files_repository_impl.h"
#include "files/files_fixture.h"
#include "platform_adapter/in_memory_preferences.h"
#include "services/explorer/shared_items_store.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace korvane::test {

namespace {

DriveItem listedItem(const QString& id, bool shared)
{
    DriveItem item;
    item.id = id;
    item.shared = shared;
    return item;
}

// Wire form of a listing in which each given id is marked as shared.
QJsonArray listingJson(const QStringList& sharedIds)
{
    QJsonArray items;
    for (const QString& id : sharedIds) {
        QJsonObject item = itemJson(id, "name " + id);
        item.insert("shared", true);
        items.append(item);
    }
    return items;
}

} // namespace

class SharedItemsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsListingsAndWritesOnlyChanges()
    {
        InMemoryPreferences preferences;
        preferences.setStringList(SharedItemsStore::preferenceKey, { "old1", "old2" });
        SharedItemsStore store(preferences);
        QVERIFY(store.contains("old1"));

        // Starting from old1 and old2, x is appended and old1 removed. y was not in the set and
        // stays out; old2 is not in this listing, so nothing is known about it and it remains.
        QVERIFY(store.applyListing({ listedItem("x", true), listedItem("old1", false), listedItem("y", false) }));
        QCOMPARE(preferences.getStringList(SharedItemsStore::preferenceKey), QStringList({ "old2", "x" }));
        QVERIFY(!store.contains("old1"));

        // A listing that changes nothing writes nothing.
        preferences.setFailWrites(true);
        // Writes fail from here on, so a true result means that none was attempted.
        QVERIFY(store.applyListing({ listedItem("x", true), listedItem("y", false) }));
        // A write that fails keeps the change in memory and says so.
        QVERIFY(!store.applyListing({ listedItem("z", true) }));
        QVERIFY(store.contains("z"));
        preferences.setFailWrites(false);
        QVERIFY(store.applyListing({ listedItem("w", true) }));
        // A write stores the whole set, so z, whose own write failed, reaches the preferences
        // together with w.
        QCOMPARE(preferences.getStringList(SharedItemsStore::preferenceKey), QStringList({ "old2", "x", "z", "w" }));
    }

    // Two folder listings answered in the reverse order of their requests, the first one
    // being the store's first use: every shared id reaches the set and the preferences.
    void overlappingListingsKeepEveryId()
    {
        FilesFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/drives/d1/items/slow/children",
            FakeResponse::page(listingJson({ "a1", "a2" }), 1, 2, 2).withDelay(150));
        f.service.on(
            "GET", "/api/v1/drives/d1/items/fast/children", FakeResponse::page(listingJson({ "b1" }), 1, 1, 1));
        InMemoryPreferences preferences;
        preferences.setStringList(SharedItemsStore::preferenceKey, { "old" });
        // The repository's callback holds a reference to the store, so the store is declared first
        // and outlives the repository.
        SharedItemsStore store(preferences);
        FilesRepositoryImpl repository(*f.remote, f.clock, nullptr, nullptr,
            [&store](const QList<DriveItem>& items) { store.applyListing(items); });

        // QCoro tasks start running when called, so both requests are under way before either is
        // awaited.
        QCoro::Task<ChildrenResult> slow = repository.listChildren("d1", "slow", 50);
        QCoro::Task<ChildrenResult> fast = repository.listChildren("d1", "fast", 50);
        QCOMPARE(runTask(std::move(fast)).items.size(), 1);
        QCOMPARE(runTask(std::move(slow)).items.size(), 2);

        for (const QString id : { "old", "a1", "a2", "b1" })
            QVERIFY2(store.contains(id), qPrintable(id));
        // b1 ahead of a1 and a2 shows that the later request was applied first, and that the slow
        // answer added to the set instead of replacing it.
        QCOMPARE(preferences.getStringList(SharedItemsStore::preferenceKey), QStringList({ "old", "b1", "a1", "a2" }));
    }
};

KORVANE_TEST(SharedItemsStoreTest)

} // namespace korvane::test

#include "shared_items_store_test.moc"

/*
 * Exercises pinning end to end: tests pin or unpin items, let the queued downloads finish, then
 * compare the requests recorded by the fake service and the rows left in the database with what is
 * expected. init() builds a new fixture before each test and cleanup() destroys it, so the service
 * log and database start afresh. Folder tests call buildTree() before pinning, because the files
 * to fetch are found through the stored tree. Tests that prepare state through downloads or pins
 * clear the request log before the step they measure.
 */
#include "core/common/fire_and_forget.h"
#include "data_engine/cached_file_store.h"
#include "data_engine/hydration_state_store.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "pinning_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Pins, the downloads they queue and the device's selection sent to the service.
class PinningServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PinningFixture> f;

    // F holds A and B and two files; A holds a file and C; C holds a file; B holds a
    // file and one already hydrated.
    void buildTree()
    {
        // C sits inside A, which puts c1 two folders below F; a walk that stopped at direct
        // children would miss it.
        f->addTreeItem(QStringLiteral("F"), QStringLiteral("root"), true);
        f->addTreeItem(QStringLiteral("A"), QStringLiteral("F"), true);
        f->addTreeItem(QStringLiteral("B"), QStringLiteral("F"), true);
        f->addTreeItem(QStringLiteral("C"), QStringLiteral("A"), true);
        for (const auto& [id, parent] :
            { std::pair { "f1", "F" }, { "f2", "F" }, { "a1", "A" }, { "c1", "C" }, { "b1", "B" }, { "b-done", "B" } })
            f->addTreeItem(QString::fromLatin1(id), QString::fromLatin1(parent), false);
        // Lies beside F under root, so its id would appear in downloadedIds() if pinning F reached
        // outside the folder.
        f->addTreeItem(QStringLiteral("elsewhere"), QStringLiteral("root"), false);
        // F has six files below it, but b-done is already hydrated, so the tests expect five
        // downloads.
        runTask(f->database->run<void>([](DbConnection& db) {
            HydrationStatesCompanion hydrated
                = HydrationStatesCompanion::insert({ .itemId = QStringLiteral("b-done") });
            hydrated.state = QStringLiteral("hydrated");
            db.upsert<HydrationStatesTable>(hydrated);
        }));
    }

    // Takes the "i" route parameter of each recorded content request. Sorting makes the result
    // independent of the order in which downloads ran; duplicates are kept, so a file fetched
    // twice makes the comparison fail.
    QStringList downloadedIds() const
    {
        QStringList ids;
        for (const RecordedRequest& request : f->contentRequests())
            ids << request.params.value(QStringLiteral("i"));
        ids.sort();
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PinningFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void pinningAFolderDownloadsEveryFileBelowIt()
    {
        buildTree();

        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("F"), true)));
        // The pin only queues the downloads; draining lets them finish before their requests and
        // files are checked.
        runTask(f->manager->drain());

        QCOMPARE(downloadedIds(), (QStringList { "a1", "b1", "c1", "f1", "f2" }));
        HydrationStateStore hydration(*f->database);
        // Still "hydrating" after the drain: in this setup a finished download does not by itself
        // move the row to "hydrated".
        for (const char* id : { "f1", "f2", "a1", "c1", "b1" })
            QCOMPARE(runTask(hydration.stateOf(QString::fromLatin1(id))), std::optional<QString>("hydrating"));
        QCOMPARE(runTask(hydration.stateOf(QStringLiteral("b-done"))), std::optional<QString>("hydrated"));
        QVERIFY(runTask(f->pinning->isPinned(QStringLiteral("F"))));
        QCOMPARE(readFile(runTask(f->manager->cachedPath(QStringLiteral("c1"))).value_or(QString())),
            QByteArray("content of c1"));

        const QList<RecordedRequest> pushes = f->selectiveSyncRequests();
        // One push for the whole folder, and its body names only F, not the files and folders
        // below it.
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.first().params.value(QStringLiteral("d")), QStringLiteral("d1"));
        QCOMPARE(pushes.first().header("x-device-id"), PinningFixture::kDeviceId.toUtf8());
        QCOMPARE(pushes.first().json(), QJsonValue(QJsonArray { "F" }));
    }

    void twoPinsOfOneFolderAtOnceHydrateItOnce()
    {
        buildTree();
        int finished = 0;
        // Starts a pin without waiting for it, so the second call can begin while the first is
        // under way; runTask() would run them one after the other.
        const auto pinAndCount = [&] {
            fireAndForget(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("F"), true)), QStringLiteral("pin"),
                f->manager.get(), [&] { ++finished; });
        };
        pinAndCount();
        pinAndCount();
        QVERIFY(waitUntil([&] { return finished == 2; }));
        runTask(f->manager->drain());

        // Five entries, not ten: the overlapping pins shared one hydration.
        QCOMPARE(downloadedIds(), (QStringList { "a1", "b1", "c1", "f1", "f2" }));
        // Six files less b-done gives 5. The earlier downloads do not lower the count, since their
        // rows are not "hydrated"; the drain after it finishes this last round before the fixture
        // goes.
        QCOMPARE(runTask(f->hydrator->hydrateFolder(QStringLiteral("d1"), QStringLiteral("F"))), 5);
        runTask(f->manager->drain());
    }

    void pinningAFileMarksItsExistingCopy()
    {
        f->addTreeItem(QStringLiteral("doc"), QStringLiteral("root"), false);
        f->download(QStringLiteral("doc"), QStringLiteral("doc"));
        // Drops the request of the preparatory download, leaving only what the pin causes.
        f->service.clearLog();

        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("doc"), false)));
        runTask(f->manager->drain());

        // A pin always fetches the file again.
        QCOMPARE(downloadedIds(), QStringList { "doc" });
        const auto pinnedFlag = [&] {
            // The dereference relies on the row for doc, which the download above has created.
            return runTask(f->database->run<qint64>([](DbConnection& db) {
                return db.selectOne<CachedFilesTable>({ QStringLiteral("\"item_id\" = 'doc'"), {} })->pinned ? 1 : 0;
            }));
        };
        QCOMPARE(pinnedFlag(), 1);
        runTask(f->pinning->unpin(QStringLiteral("doc")));
        QCOMPARE(pinnedFlag(), 0);
        // Unpinning clears the flag but leaves the cached copy in place.
        QVERIFY(runTask(f->manager->cachedPath(QStringLiteral("doc"))).has_value());
    }

    void unpinningSendsTheRemainingSelectionOnly()
    {
        for (const char* id : { "x", "y" })
            f->addTreeItem(QString::fromLatin1(id), QStringLiteral("root"), false);
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("x"), false)));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("y"), false)));
        f->service.clearLog();

        runTask(f->pinning->unpin(QStringLiteral("x")));
        QCOMPARE(f->selectiveSyncRequests().size(), 1);
        // The body is the whole remaining selection, not a change list: after x and y, removing x
        // sends just y.
        QCOMPARE(f->selectiveSyncRequests().first().json(), QJsonValue(QJsonArray { "y" }));

        runTask(f->pinning->unpin(QStringLiteral("y"))); // the drive's last pin: nothing sent
        runTask(f->pinning->unpin(QStringLiteral("never-pinned")));
        QCOMPARE(f->selectiveSyncRequests().size(), 1);
        QVERIFY(!runTask(f->pinning->isPinned(QStringLiteral("y"))));
    }

    void aFailedSelectionPushKeepsThePin()
    {
        // Replaces the fixture's 204 answer, so the push made by the pin fails.
        f->service.on("PUT", PinningFixture::kSelectiveSyncRoute, FakeResponse::error(500, QStringLiteral("panne")));
        f->addTreeItem(QStringLiteral("x"), QStringLiteral("root"), false);

        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("x"), false)));

        QCOMPARE(f->selectiveSyncRequests().size(), 1);
        QVERIFY(runTask(f->pinning->isPinned(QStringLiteral("x"))));
    }

    void pinnedIdsFollowThePins()
    {
        // Created before the pins, so the ids must reach it as changes. They arrive
        // asynchronously, hence the waits on its state.
        PinnedItemsCubit pinned(*f->pinning);
        f->addTreeItem(QStringLiteral("x"), QStringLiteral("root"), false);
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("x"), false)));
        // F has no tree row in this test; the pin alone is enough for its id to be listed.
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("F"), true)));
        QVERIFY(waitUntil([&] { return pinned.state() == QSet<QString> { "x", "F" }; }));
        runTask(f->pinning->unpin(QStringLiteral("x")));
        QVERIFY(waitUntil([&] { return pinned.state() == QSet<QString> { "F" }; }));
        pinned.close();
    }
};

KORVANE_TEST(PinningServiceTest)

#include "pinning_service_test.moc"

/*
 * Runs FilesRepositoryImpl against a scripted HTTP service and a SQLite database, checking what it
 * returns, what it removes locally and what it announces. init() builds the fixture, database and
 * broadcaster again for each test row; a test then scripts the answers and drives the repository's
 * tasks to their end with runTask. The last test works one layer up, where
 * LocalDriveRepositoryImpl fetches a folder page by page through the repository and stores the
 * rows. Its result is read back from the database and from a live query.
 */
#include "files_metatypes.h"
#include "data_engine/app_database.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/data/files_repository_impl.h"
#include "files_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {
// The parts after a colon match any id, so one route serves the folders "f", "gone" and "folder".
const QString kChildren = QStringLiteral("/api/v1/drives/:d/items/:i/children");

DriveItem cachedFolder(const QString& id, const std::optional<QString>& parent)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = id;
    item.kind = ItemKind::Folder;
    item.parentId = parent;
    item.createdAt = QDateTime::fromSecsSinceEpoch(1);
    item.updatedAt = QDateTime::fromSecsSinceEpoch(2);
    return item;
}

// The page number is part of each id, so rows of different pages never overwrite each other once
// stored: page 2 with 200 items gives p2-0 to p2-199. Only the names repeat from page to page.
QJsonArray pageItems(int page, int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(itemJson(QStringLiteral("p%1-%2").arg(page).arg(i), QStringLiteral("n%1").arg(i)));
    return items;
}
} // namespace

class FilesRepositoryImplTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<DeletionBroadcaster> m_deletions;

private Q_SLOTS:
    // The spy on the broadcaster's signal keeps its argument as a QVariant, which needs the type
    // registered first.
    void initTestCase() { qRegisterMetaType<DeletionEvent>(); }
    void init()
    {
        f = std::make_unique<FilesFixture>();
        QVERIFY(f->start());
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        // init() runs for each data row, and the rows of one test share its function name and so
        // its file. Without the removal, a row would start with the items stored by the one
        // before.
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
        m_deletions = std::make_unique<DeletionBroadcaster>();
    }
    void cleanup()
    {
        m_deletions.reset();
        m_db.reset();
        f.reset();
    }

    void listingConvertsAndReportsToTheObserver()
    {
        // Page 1 holds 3 items out of 7, so 4 remain: hasMore must be true, and totalElements must
        // be 7 rather than the size of the page.
        f->service.on("GET", kChildren, FakeResponse::page(pageItems(1, 3), 1, 3, 7));
        QList<DriveItem> observed;
        FilesRepositoryImpl repo(*f->remote, f->clock, m_db.get(), m_deletions.get(),
            [&](const QList<DriveItem>& items) { observed = items; });
        const ChildrenResult result = runTask(repo.listChildren(QStringLiteral("d1"), QStringLiteral("f"), 3));
        QCOMPARE(result.items.size(), 3);
        QCOMPARE(result.items.first().id, QStringLiteral("p1-0"));
        QCOMPARE(result.items.first().syncStatus, ItemSyncStatus::Unknown);
        QCOMPARE(result.totalElements, 7);
        QCOMPARE(result.hasMore, true);
        QCOMPARE(observed, result.items);
        QCOMPARE(f->service.lastRequest().queryItem(QStringLiteral("page")), QStringLiteral("1"));
    }

    void notFoundPurgesTheFolder_data()
    {
        QTest::addColumn<bool>("withCollaborators");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("viaGetItem");
        QTest::newRow("listing 404") << true << 404 << false;
        QTest::newRow("getItem 404") << true << 404 << true;
        QTest::newRow("listing 404 without database or broadcaster") << false << 404 << false;
        QTest::newRow("listing 403") << true << 403 << false;
    }

    void notFoundPurgesTheFolder()
    {
        QFETCH(bool, withCollaborators);
        QFETCH(int, status);
        QFETCH(bool, viaGetItem);
        // The folder is cached with a child under it, so the test can tell a purge of the folder
        // alone from one that reaches its content.
        test::runTask(
            m_db->upsertItem(DriveItemCompanionMapper::toCompanion(cachedFolder(QStringLiteral("gone"), {}))));
        test::runTask(m_db->upsertItem(
            DriveItemCompanionMapper::toCompanion(cachedFolder(QStringLiteral("child"), QStringLiteral("gone")))));
        f->service.on("GET", kChildren, FakeResponse::error(status, QStringLiteral("x")));
        f->service.on(
            "GET", QStringLiteral("/api/v1/drives/:d/items/:i"), FakeResponse::error(status, QStringLiteral("x")));
        FilesRepositoryImpl repo(*f->remote, f->clock, withCollaborators ? m_db.get() : nullptr,
            withCollaborators ? m_deletions.get() : nullptr);
        // The spy watches the broadcaster even in the row that withholds it from the repository,
        // where the count must stay at 0.
        QSignalSpy events(m_deletions.get(), &DeletionBroadcaster::events);

        bool notFound = false;
        bool forbidden = false;
        try {
            if (viaGetItem)
                runTask(repo.getItem(QStringLiteral("d1"), QStringLiteral("gone")));
            else
                runTask(repo.listChildren(QStringLiteral("d1"), QStringLiteral("gone"), 200));
        } catch (const NotFoundFailure&) {
            notFound = true;
        } catch (const ForbiddenFailure&) {
            forbidden = true;
        }
        QCOMPARE(notFound, status == 404);
        QCOMPARE(forbidden, status == 403);

        const bool purged = withCollaborators && status == 404;
        QCOMPARE(!test::runTask(m_db->findItem(QStringLiteral("gone"))).has_value(), purged);
        // The child row stays in every case: only the item the server reported missing is removed.
        QVERIFY(test::runTask(m_db->findItem(QStringLiteral("child"))).has_value());
        if (purged) {
            // The event may come before or after the task ends. The count is read first because
            // wait() only sees a new emission and would time out on one already recorded.
            QVERIFY(events.count() == 1 || events.wait());
            QCOMPARE(events.count(), 1);
            const auto event = events.first().first().value<DeletionEvent>();
            // The outer parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(event,
                (DeletionEvent {
                    QStringLiteral("d1"), { QStringLiteral("gone") }, DeletionOperation::PermanentlyDeleted }));
        } else {
            QCOMPARE(events.count(), 0);
        }
    }

    // The local repository's refresh of a folder, through the real repository, data
    // source and HTTP client.
    void hydrateFolder_data()
    {
        QTest::addColumn<int>("lastPage"); // the service reports more pages until this one
        QTest::addColumn<int>("failingPage"); // 0: none fails
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("three pages") << 3 << 0 << 3 << 3 * 200;
        // The server announces 1000 pages, but the refresh gives up after 50, which bounds it at
        // 50 * 200 = 10000 rows.
        QTest::newRow("more pages forever") << 1000 << 0 << 50 << 50 * 200;
        // The failed request counts, its rows do not: 3 requests, 2 stored pages, 400 rows. Pages
        // stored before the failure stay, and hydrateFolder ends without throwing.
        QTest::newRow("page 3 fails") << 10 << 3 << 3 << 2 * 200;
        QTest::newRow("first page fails") << 10 << 1 << 1 << 0;
    }

    void hydrateFolder()
    {
        QFETCH(int, lastPage);
        QFETCH(int, failingPage);
        f->service.on("GET", kChildren, [lastPage, failingPage](const RecordedRequest& request) {
            const int page = request.queryItem(QStringLiteral("page")).toInt();
            const int size = request.queryItem(QStringLiteral("size")).toInt();
            if (page == failingPage)
                return FakeResponse::error(500, QStringLiteral("boom"));
            // The total is what tells the client whether to go on: with lastPage 3 and a size of
            // 200 it is 600, used up after page 3.
            return FakeResponse::page(pageItems(page, size), page, size, qint64(lastPage) * size);
        });
        FilesRepositoryImpl files(*f->remote, f->clock, m_db.get(), m_deletions.get());
        LocalDriveRepositoryImpl local(*m_db, files, f->clock);
        // The query is opened before the refresh so that the spy can count each stored page.
        auto live = local.watchFolder(QStringLiteral("d1"), QStringLiteral("folder"));
        QSignalSpy emissions(live.get(), &LiveQueryBase::updated);

        runTask(local.hydrateFolder(QStringLiteral("d1"), QStringLiteral("folder")), 120000);

        QTEST(int(f->service.requestsTo("GET", kChildren).size()), "expectedRequests");
        const auto rows = runTask(m_db->getChildren(QStringLiteral("d1"), QStringLiteral("folder")));
        QTEST(int(rows.size()), "expectedRows");
        // One announcement per stored page, after the first emission.
        QFETCH(int, expectedRows);
        // Three stored pages give 1 + 600 / 200 = 4 emissions; when the first page fails, only the
        // initial one is expected.
        QVERIFY(waitUntil([&] { return emissions.count() == 1 + expectedRows / 200; }));
        QCOMPARE(live->value().size(), expectedRows);
    }
};

KORVANE_TEST(FilesRepositoryImplTest)
#include "files_repository_impl_test.moc"

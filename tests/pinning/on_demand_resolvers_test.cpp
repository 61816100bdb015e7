/*
 * Checks two lookups of a files-on-demand layer: from a local path to an item id, and from an item
 * id to the path of a downloaded copy. The resolvers take the drive, the journal and the tree as
 * callbacks. A test steers the first through m_activeDrive and counts calls of the second in
 * m_journalReads, while the tree answers from the fixture's database. init builds a new fixture
 * for each test, and resolvers() captures that fixture, so it must run after init.
 */
#include "features/files_on_demand/application/on_demand_mirror_resolvers.h"
#include "pinning_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

// The resolvers a files-on-demand layer would call, over the real download queue.
class OnDemandResolversTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PinningFixture> f;
    // Read through the callback at each call, so a test can change the drive after the resolvers
    // are built.
    std::optional<QString> m_activeDrive;
    int m_journalReads = 0;

    std::unique_ptr<OnDemandMirrorResolvers> resolvers(std::chrono::milliseconds limit = 600'000ms)
    {
        // The lambdas only forward to named coroutines, whose frames keep their own copies of the
        // arguments, so nothing is read from a lambda's captures after a suspension.
        PinningFixture* fixture = f.get();
        return std::make_unique<OnDemandMirrorResolvers>([this] { return m_activeDrive; },
            [this](QString driveId, QString path) { return journalLookup(driveId, path); },
            [fixture](QString itemId) { return treeItem(fixture, itemId); }, *f->enqueuer, *f->manager, limit);
    }
    QCoro::Task<std::optional<QString>> journalLookup(QString driveId, QString path)
    {
        // Counted before the path is compared, so a miss counts as well as a hit.
        ++m_journalReads;
        if (driveId == QLatin1String("d1") && path == QLatin1String("C:\\Sync\\a.txt"))
            co_return QStringLiteral("a");
        co_return std::nullopt;
    }
    static QCoro::Task<std::optional<DriveItem>> treeItem(PinningFixture* fixture, QString itemId)
    {
        const std::optional<DriveItemRow> row = co_await fixture->database->findItem(itemId);
        if (!row)
            co_return std::nullopt;
        // Builds a file whatever kind the row has, which is enough here since these tests add
        // files only.
        co_return PinningFixture::driveItem(row->id, false, row->name);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PinningFixture>();
        QVERIFY(f->start());
        m_activeDrive = QStringLiteral("d1");
        m_journalReads = 0;
    }
    void cleanup() { f.reset(); }

    void resolvesPathsOfTheActiveDriveOnly()
    {
        const auto resolve = resolvers();
        QCOMPARE(runTask(resolve->resolveItemId(QStringLiteral("C:\\Sync\\a.txt"))), std::optional<QString>("a"));
        QCOMPARE(runTask(resolve->resolveItemId(QStringLiteral("C:\\Sync\\b.txt"))), std::nullopt);
        m_activeDrive.reset();
        QCOMPARE(runTask(resolve->resolveItemId(QStringLiteral("C:\\Sync\\a.txt"))), std::nullopt);
        // Three lookups but two reads: a.txt is found, b.txt is not, and without an active drive
        // the third ends before the journal is asked.
        QCOMPARE(m_journalReads, 2);
    }

    void materializeDownloadsWhatTheTreeKnows()
    {
        f->addTreeItem(QStringLiteral("a"), QStringLiteral("root"), false, QStringLiteral("a.txt"));
        const auto resolve = resolvers();

        const std::optional<QString> path = runTask(resolve->materialize(QStringLiteral("a")));
        QCOMPARE(readFile(path.value_or(QString())), QByteArray("content of a"));
        // Then the copy answers at once, without a request.
        f->service.clearLog();
        QCOMPARE(runTask(resolve->materialize(QStringLiteral("a"))), path);
        QVERIFY(f->contentRequests().isEmpty());
        // Unknown to the tree: nothing is queued.
        QCOMPARE(runTask(resolve->materialize(QStringLiteral("unknown"))), std::nullopt);
        QVERIFY(!runTask(f->tasks->taskById(DownloadTaskStore::taskIdFor("d1", "unknown"))));
    }

    void materializeAnswersNothingForAFailedOrSlowDownload()
    {
        f->addTreeItem(QStringLiteral("gone"), QStringLiteral("root"), false);
        f->addTreeItem(QStringLiteral("slow"), QStringLiteral("root"), false);
        f->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/gone/content"),
            FakeResponse::error(404, QStringLiteral("introuvable")));
        f->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/slow/content"),
            FakeResponse::raw(200, "late", "text/plain").holdAfter(0));

        // The default limit is 600'000 ms, ten minutes, so this empty answer comes from the 404
        // and not from the wait running out.
        QCOMPARE(runTask(resolvers()->materialize(QStringLiteral("gone"))), std::nullopt);
        QCOMPARE(runTask(resolvers(20ms)->materialize(QStringLiteral("slow"))), std::nullopt);

        // The slow transfer went on and lands in the cache (its request may reach the
        // service only after the short wait ran out).
        QVERIFY(waitUntil([&] { return f->service.heldCount() == 1; }));
        // Released before the drain, so that the transfer can finish before its cached path is
        // asked for.
        f->service.releaseHeld();
        runTask(f->manager->drain());
        QCOMPARE(
            readFile(runTask(f->manager->cachedPath(QStringLiteral("slow"))).value_or(QString())), QByteArray("late"));
    }
};

KORVANE_TEST(OnDemandResolversTest)

#include "on_demand_resolvers_test.moc"

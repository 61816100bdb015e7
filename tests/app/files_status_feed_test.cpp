/*
 * Checks the file browser's status bar against the application's own holders, taken from the
 * fixture's locator. Pins, the sync status and the local mirror's state reach the bar through
 * FilesStatusFeed, and the tests read the outcome from the bar's model: pins among the leading
 * segments, sync among the trailing ones. Nobody signs in here; the sync is started directly with
 * a drive id, or the mirror's signal is emitted by hand.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/pinned_item_store.h"
#include "design_system/desktop/status_bar_segment.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/files_status_feed.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/files_desktop_status_bar.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "root_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <QVBoxLayout>

namespace korvane::test {

namespace {

// Serves both to register the route and to count its requests, so the two cannot drift apart. The
// snapshot route is separate and is counted on its own.
const QString kDeltaPattern = QStringLiteral("/api/v1/drives/:driveId/delta");

// Wraps the start in a task that runTask can drive. The drive id is taken by value, so it lives in
// the coroutine's frame across suspensions; the status holder is a bare pointer and must outlive
// the task.
QCoro::Task<> startSync(SyncStatusCubit* status, QString driveId)
{
    co_await status->start(std::move(driveId));
}

// last() requires a non-empty list, so call this only when a sync segment is expected. The result
// is a copy and keeps its texts when the bar changes later.
FilesStatusSegment syncSegmentOf(const FilesDesktopStatusBar& bar)
{
    return bar.model().trailing.last();
}

} // namespace

// The browser's status bar as the application composes it: the sync segment follows
// the real sync status holder, the offline segment the pins.
class FilesStatusFeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusBarFollowsSyncStatusAndPins()
    {
        RootFixture f;
        QVERIFY(f.start());
        // The markup and the wording in this answer are there to be recognised: neither may turn
        // up in the tooltip checked below.
        f.service.on("GET", kDeltaPattern, FakeResponse::error(500, QStringLiteral("<b>panne</b> interne")));
        f.service.on("GET", kDeltaPattern + QStringLiteral("/snapshot"), FakeResponse::error(500, "panne"));
        f.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/sync/stream"), FakeResponse::eventStream());

        // Declared before the window, so it outlives the bar, which is the window's child and
        // works on this selection.
        std::unique_ptr<SelectionCubit> selection = f.locator->create<SelectionCubit>();
        QWidget window;
        window.resize(FilesDesktopStatusBar::kMinimumWindowWidth + 100, 300);
        auto* column = new QVBoxLayout(&window);
        auto* bar = new FilesDesktopStatusBar(FilesDesktopStatusBar::Sources { f.locator->get<ActiveDriveCubit>(),
                                                  *selection, nullptr, nullptr, &f.locator->get<FilesStatusFeed>() },
            &window);
        column->addStretch(1);
        column->addWidget(bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No pass has ended yet (the first second after a start): nothing is claimed.
        QVERIFY(bar->model().trailing.isEmpty());
        QCOMPARE(bar->model().leading.size(), 2);

        // A store of the test's own over the application's database, so the bar has to learn of
        // the pins without knowing this object.
        PinnedItemStore pins(f.locator->get<AppDatabase>(), f.locator->get<Clock>());
        runTask(pins.pin(QStringLiteral("it-1"), QStringLiteral("d-1"), false));
        // The two pins differ in their last argument, and both count: the label must say 2.
        runTask(pins.pin(QStringLiteral("it-2"), QStringLiteral("d-1"), true));
        QVERIFY(waitUntil([&] { return bar->model().leading.size() == 3; }));
        QCOMPARE(bar->model().leading.last().label, QStringLiteral("2 hors ligne"));

        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        runTask(startSync(&status, QStringLiteral("d-1")));
        QVERIFY(waitUntil([&] { return status.state().mode == SyncMode::error; }, 15000));
        // Read with no further wait once the mode is error, so the feed has to pass the change on
        // promptly.
        const FilesStatusSegment failed = syncSegmentOf(*bar);
        QCOMPARE(failed.label, QStringLiteral("Erreur de synchronisation"));
        // The service's words stay out of the tooltip.
        QCOMPARE(failed.tooltip, QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants."));

        // A pull may use either route, so the sum is compared. With one request on each the base
        // is 2, and the wait below ends at 3.
        const qsizetype pulls = f.service.requestsTo("GET", kDeltaPattern).size()
            + f.service.requestsTo("GET", kDeltaPattern + QStringLiteral("/snapshot")).size();
        auto* segment = bar->findChild<StatusBarSegment*>(QStringLiteral("syncNowSegment"));
        QVERIFY(segment);
        QTest::mouseClick(segment, Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return f.service.requestsTo("GET", kDeltaPattern).size()
                + f.service.requestsTo("GET", kDeltaPattern + QStringLiteral("/snapshot")).size()
                > pulls;
        }));
        // Ends the sync while the service and the fixture it works with still exist.
        status.stop();
    }

    // The local mirror's failure reaches the bar through the application's wiring, in
    // the user's words, and leaves it when the mirror follows the service again.
    void mirrorFailureReachesTheBar()
    {
        RootFixture f;
        QVERIFY(f.start());
        std::unique_ptr<SelectionCubit> selection = f.locator->create<SelectionCubit>();
        FilesDesktopStatusBar bar(FilesDesktopStatusBar::Sources { f.locator->get<ActiveDriveCubit>(), *selection,
            nullptr, nullptr, &f.locator->get<FilesStatusFeed>() });
        // The signals are emitted from outside on the instance the locator hands out, so no mirror
        // has to fail for real. The bar is read right after each one without running the event
        // loop, so a queued connection on the way would make these checks fail.
        RealLocalSyncEngine& engine = f.locator->get<RealLocalSyncEngine>();
        Q_EMIT engine.statusChanged(LocalSyncStatus::error);
        const FilesStatusSegment failed = syncSegmentOf(bar);
        QCOMPARE(failed.label, SyncStatusCubit::mirrorErrorText);
        QCOMPARE(failed.tone, FilesStatusSegment::Tone::error);
        Q_EMIT engine.statusChanged(LocalSyncStatus::synced);
        // The failure leaves; with no pass ended, up to date is not claimed either.
        QVERIFY(bar.model().trailing.isEmpty());
    }
};

KORVANE_TEST(FilesStatusFeedTest)
#include "files_status_feed_test.moc"

} // namespace korvane::test

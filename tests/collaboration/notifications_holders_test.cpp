/*
 * Exercises the list holder and the badge holder against a fake service that records its requests.
 * Each test starts its own fixture, fills the inbox, runs the holder's tasks and then checks both
 * the published state and the requests sent. Answers are replaced with service.on() to fail,
 * arrive late or be malformed, and inbox.serve() puts the normal ones back. QCoro tasks start
 * running when called, so a test overlaps two operations by keeping one task and running another
 * before it. Badge tests must attach their spy, start the badge and wait for the first pass before
 * adding what should be announced.
 */
#include "collaboration_fixture.h"
#include "features/collaboration/application/notification_preferences.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// The state is read again on each current() call, so a test can flip a switch between two
// refreshes of the same badge.
struct ScriptedPreferences final : NotificationPreferences {
    NotificationsPreferencesState state;
    NotificationsPreferencesState current() const override { return state; }
};

// The defaulted equality lets QCOMPARE compare whole lists, titles and order included.
struct Announced {
    QString title;
    QString body;
    bool operator==(const Announced&) const = default;
};

QStringList notificationIds(const NotificationsListLoaded& loaded)
{
    QStringList ids;
    for (const AppNotification& item : loaded.items)
        ids << item.id;
    return ids;
}

// Page numbers in the order they were requested. Failed requests count as well, which is how the
// retry test sees page "1" twice.
QStringList pagesAsked(const FakeService& service)
{
    QStringList pages;
    for (const RecordedRequest& request : service.requestsTo("GET", "/api/v1/notifications"))
        pages << request.queryItem("page");
    return pages;
}

} // namespace

// The notifications list and the badge over the loopback service.
class NotificationsHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pages follow the last one received; a page that adds nothing ends the paging; a
    // failed page is not asked again until a retry.
    void paging_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("repeatPageOne");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("held");
        // A page holds 30 items, so 35 come as 30 and 5, and 61 in the next row as 30, 30 and 1.
        QTest::newRow("two pages") << 35 << false << QStringList { "0", "1" } << 35;
        QTest::newRow("three pages") << 61 << false << QStringList { "0", "1", "2" } << 61;
        // Exactly one full page: the list must know that it is complete without asking for an
        // empty page 1.
        QTest::newRow("single page") << 30 << false << QStringList { "0" } << 30;
        // Page 1 brings back the same 30 ids, so 30 stay held and page 2 is not requested,
        // although 61 are stored.
        QTest::newRow("page one repeats page zero") << 61 << true << QStringList { "0", "1" } << 30;
    }
    void paging()
    {
        QFETCH(int, stored);
        QFETCH(bool, repeatPageOne);
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(stored);
        if (repeatPageOne) {
            // A service that ignores the page number answers every page with the first.
            FakeNotifications* inbox = &fixture.inbox;
            fixture.service.on("GET", "/api/v1/notifications", [inbox](const RecordedRequest& request) {
                // The handler edits a copy, so the recorded request keeps the page really asked
                // for. The old value is removed first because addQueryItem appends and would leave
                // two page entries.
                RecordedRequest first = request;
                first.query.removeAllQueryItems("page");
                first.query.addQueryItem("page", "0");
                return inbox->notificationsPage(first);
            });
        }
        NotificationsListCubit cubit(*fixture.notifications, {}, fixture.clock);
        runTask(cubit.load());
        // More calls than the longest row needs: three pages take two of them. The remaining calls
        // must send nothing, or pagesAsked() would show extra entries.
        for (int i = 0; i < 5; ++i)
            runTask(cubit.loadMore());
        QTEST(pagesAsked(fixture.service), "pages");
        // as<> gives a null pointer when the cubit is in another state, hence the check before the
        // first dereference.
        const auto* loaded = cubit.as<NotificationsListLoaded>();
        QVERIFY(loaded);
        QTEST(int(loaded->items.size()), "held");
        QVERIFY(!loaded->hasMore);
    }

    void failedPageWaitsForRetry()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(40);
        NotificationsListCubit cubit(*fixture.notifications, {}, fixture.clock);
        runTask(cubit.load());
        // Replaced after load(), so page 0 has already succeeded and page 1 is the one that fails.
        fixture.service.on("GET", "/api/v1/notifications", FakeResponse::error(503, QStringLiteral("indisponible")));
        runTask(cubit.loadMore());
        // The second call must be held back by the failure; if it were sent, the pages would read
        // 0, 1, 1 before any retry.
        runTask(cubit.loadMore());
        QCOMPARE(pagesAsked(fixture.service), (QStringList { "0", "1" }));
        const auto* failed = cubit.as<NotificationsListLoaded>();
        // The failure keeps the 30 items already shown, and hasMore stays true because 10 of the
        // 40 are still to come.
        QVERIFY(failed && failed->pageFailed && !failed->loadingMore && failed->hasMore);
        QCOMPARE(failed->items.size(), 30);

        fixture.inbox.serve(fixture.service);
        runTask(cubit.retryMore());
        // The retry asks for page 1 again rather than moving on to page 2, and 30 + 10 gives the
        // 40 items.
        QCOMPARE(pagesAsked(fixture.service), (QStringList { "0", "1", "1" }));
        QCOMPARE(cubit.as<NotificationsListLoaded>()->items.size(), 40);
    }

    // A filter toggled while a load runs: the later load's list stays.
    void latestLoadWins()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(3);
        // A fourth notification that is already read. It tells the two lists apart: 4 items
        // unfiltered, 3 unread.
        fixture.inbox.addNotification("read", "GENERIC", "lu", fixture.base, {}, true);
        FakeNotifications* inbox = &fixture.inbox;
        fixture.service.on("GET", "/api/v1/notifications", [inbox](const RecordedRequest& request) {
            FakeResponse answer = inbox->notificationsPage(request);
            // The unfiltered list answers last.
            return request.queryItem("unread") == "false" ? answer.withDelay(300) : answer;
        });
        NotificationsListCubit cubit(*fixture.notifications, {}, fixture.clock);
        // The unfiltered load is under way from this call on; keeping its task lets the toggle
        // start and finish first.
        QCoro::Task<> slow = cubit.load(false);
        runTask(cubit.toggleUnreadOnly());
        // The late answer has to arrive before the checks, otherwise they would pass without the
        // overlap having been tested. Had it won, the list would hold 4 items with unreadOnly off.
        runTask(std::move(slow));
        const auto* loaded = cubit.as<NotificationsListLoaded>();
        QVERIFY(loaded && loaded->unreadOnly);
        QCOMPARE(loaded->items.size(), 3);
    }

    void wrongAnswerEndsInError()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // A successful answer whose id is a number instead of a string: the parsing fails, not the
        // request, and the cubit must still end in its error state.
        fixture.service.on(
            "GET", "/api/v1/notifications", FakeResponse::data(QJsonArray { QJsonObject { { "id", 7 } } }));
        NotificationsListCubit cubit(*fixture.notifications, {}, fixture.clock);
        runTask(cubit.load());
        QVERIFY(cubit.is<NotificationsListError>());
    }

    void markOneAndAll()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(3);
        // Counts the cubit's change callback, expected once per mark that succeeds.
        int changes = 0;
        NotificationsListCubit cubit(
            *fixture.notifications, [&changes] { ++changes; }, fixture.clock);
        runTask(cubit.load());
        runTask(cubit.markRead(QStringLiteral("n2")));
        QVERIFY(fixture.inbox.isRead(QStringLiteral("n2")));
        // Index 1 is n2, the middle of three. Its read time comes from the fixture's clock, so it
        // can be compared exactly.
        QCOMPARE(cubit.as<NotificationsListLoaded>()->items.at(1).readAt, std::optional(fixture.clock.nowUtc()));
        QCOMPARE(changes, 1);
        // Already read, unknown: nothing is sent.
        runTask(cubit.markRead(QStringLiteral("n2")));
        runTask(cubit.markRead(QStringLiteral("nope")));
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/notifications/:id/read").size(), 1);

        // Moves the clock so that the two read times differ. markAllRead() must leave n2 at its
        // earlier time, 60 seconds back, and stamp the others with the present one.
        fixture.clock.advanceSecs(60);
        runTask(cubit.markAllRead());
        const auto* loaded = cubit.as<NotificationsListLoaded>();
        QCOMPARE(loaded->items.at(1).readAt, std::optional(fixture.clock.nowUtc().addSecs(-60)));
        QCOMPARE(loaded->items.at(0).readAt, std::optional(fixture.clock.nowUtc()));
        QCOMPARE(fixture.inbox.unreadNotifications(), 0);
        QCOMPARE(changes, 2);
        // Nothing is unread any more, so the request count stays at 1.
        runTask(cubit.markAllRead());
        QCOMPARE(fixture.service.requestsTo("POST", "/api/v1/notifications/read-all").size(), 1);
    }

    // A failed mark puts the list back, unless a load replaced it meanwhile.
    void failedMarkRollsBackOnlyItsOwnState()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(2);
        int changes = 0;
        NotificationsListCubit cubit(
            *fixture.notifications, [&changes] { ++changes; }, fixture.clock);
        runTask(cubit.load());
        // A copy taken before the mark; the state after the failure must equal it in full, read
        // times included.
        const NotificationsListState before = cubit.state();
        fixture.service.on("POST", "/api/v1/notifications/read-all", FakeResponse::error(500, QStringLiteral("x")));
        runTask(cubit.markAllRead());
        QCOMPARE(cubit.state(), before);

        fixture.service.on(
            "POST", "/api/v1/notifications/:id/read", FakeResponse::error(500, QStringLiteral("x")).withDelay(300));
        // The failing answer is delayed, so the mark is still pending while n3 is added and the
        // list reloaded.
        QCoro::Task<> mark = cubit.markRead(QStringLiteral("n1"));
        fixture.addNotification(QStringLiteral("n3"), 3);
        runTask(cubit.load());
        const NotificationsListState reloaded = cubit.state();
        // The failure arrives here. Putting back the list from before the mark would lose n3, so
        // the reloaded state has to stay.
        runTask(std::move(mark));
        QCOMPARE(cubit.state(), reloaded);
        QCOMPARE(notificationIds(*cubit.as<NotificationsListLoaded>()), (QStringList { "n3", "n2", "n1" }));
        // Neither failed mark may report a change.
        QCOMPARE(changes, 0);
    }

    // The first pass after a start only sets the watermark; later passes announce what
    // is newer, oldest first, as the preferences allow.
    void detection_data()
    {
        QTest::addColumn<int>("atStart");
        // "add:<TYPE>" adds the next notification, "read" reads the oldest unread one,
        // "refresh" refreshes the badge.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("quotas");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("start at 5") << 5 << QStringList { "refresh" } << true << true << QStringList {};
        QTest::newRow("5 then 6") << 5 << QStringList { "add:SHARE_RECEIVED", "refresh" } << true << true
                                  << QStringList { "message n6" };
        // An empty inbox also counts as a first pass: with nothing there at the start, n1 to n3
        // are all new.
        QTest::newRow("start at 0, then 3, oldest first")
            << 0 << QStringList { "add:GENERIC", "add:GENERIC", "add:MENTION", "refresh" } << true << true
            << QStringList { "message n1", "message n2", "message n3" };
        // Reading n1 and n2 lowers the count to 3, and n6 raises it to 4, still below the 5 at the
        // start. It must be announced all the same, so comparing counts with the starting one
        // would not be enough.
        QTest::newRow("5, down to 3, up to 4")
            << 5 << QStringList { "read", "read", "refresh", "add:SHARE_RECEIVED", "refresh" } << true << true
            << QStringList { "message n6" };
        QTest::newRow("global off") << 5 << QStringList { "add:SHARE_RECEIVED", "refresh" } << false << true
                                    << QStringList {};
        // n6 is the quota warning and is left out; n7, added after it, still gets through.
        QTest::newRow("quotas off") << 5 << QStringList { "add:QUOTA_WARNING", "add:SHARE_RECEIVED", "refresh" } << true
                                    << false << QStringList { "message n7" };
    }
    void detection()
    {
        QFETCH(int, atStart);
        QFETCH(QStringList, steps);
        QFETCH(bool, global);
        QFETCH(bool, quotas);
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(atStart);
        ScriptedPreferences preferences;
        preferences.state.globalEnabled = global;
        preferences.state.quotas = quotas;
        QList<Announced> shown;
        NotificationsBadgeCubit badge(
            *fixture.notifications, preferences, [&shown](const QString& title, const QString& body) {
                shown.append({ title, body });
            });
        // Connected before start(), so that the first refreshFinished cannot be missed.
        QSignalSpy refreshed(&badge, &NotificationsBadgeCubit::refreshFinished);
        badge.start();
        // The first pass must be over before the steps run, or notifications added by them would
        // fall under the watermark and not be announced.
        QVERIFY(refreshed.wait());
        QCOMPARE(badge.state(), atStart);
        int added = atStart;
        int read = 0;
        for (const QString& step : steps) {
            if (step == QLatin1String("refresh")) {
                runTask(badge.refresh());
            } else if (step == QLatin1String("read")) {
                // Goes straight to the service without telling the badge, which learns of it at
                // the next "refresh". The counter starts at 0, so the ids are n1, then n2.
                runTask(fixture.notifications->markRead(QStringLiteral("n%1").arg(++read)));
            } else {
                // Numbering goes on from the starting ones: with 5 at the start the next is n6.
                // mid(4) drops "add:" and leaves the type.
                ++added;
                fixture.addNotification(QStringLiteral("n%1").arg(added), added, step.mid(4));
            }
        }
        QStringList bodies;
        for (const Announced& announced : shown)
            bodies << announced.body;
        QTEST(bodies, "announced");
        // Turning the global switch on later replays nothing.
        preferences.state.globalEnabled = true;
        // In the "global off" row n6 was passed over while the switch was off; the watermark has
        // moved beyond it, so this refresh adds nothing.
        runTask(badge.refresh());
        QCOMPARE(shown.size(), bodies.size());
    }

    void titlesAreTheKindsAndOverlapsAnnounceOnce()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        AllNotificationPreferences preferences;
        QList<Announced> shown;
        NotificationsBadgeCubit badge(
            *fixture.notifications, preferences, [&shown](const QString& title, const QString& body) {
                shown.append({ title, body });
            });
        QSignalSpy refreshed(&badge, &NotificationsBadgeCubit::refreshFinished);
        badge.start();
        QVERIFY(refreshed.wait());
        fixture.addNotification(QStringLiteral("n1"), 1, QStringLiteral("SHARE_REVOKED"));
        // Both refreshes are started before either is awaited, so both can find n1 new; a single
        // announcement must result.
        QCoro::Task<> first = badge.refresh();
        QCoro::Task<> second = badge.refresh();
        runTask(std::move(first));
        runTask(std::move(second));
        // The title comes from the type SHARE_REVOKED, the body from the notification's own
        // message.
        QCOMPARE(shown, (QList<Announced> { { QStringLiteral("Partage revoque"), QStringLiteral("message n1") } }));
    }

    void stopDuringASlowRefreshPublishesNothing()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        AllNotificationPreferences preferences;
        QList<Announced> shown;
        NotificationsBadgeCubit badge(
            *fixture.notifications, preferences, [&shown](const QString& title, const QString& body) {
                shown.append({ title, body });
            });
        QSignalSpy refreshed(&badge, &NotificationsBadgeCubit::refreshFinished);
        badge.start();
        QVERIFY(refreshed.wait());
        fixture.addNotifications(2);
        // Delays the count's answer so that stop() falls while the refresh is waiting for it.
        fixture.service.on("GET", "/api/v1/notifications/unread-count",
            FakeResponse::data(QJsonObject { { "count", 2 } }).withDelay(300));
        QCoro::Task<> slow = badge.refresh();
        badge.stop();
        runTask(std::move(slow));
        // Still the count from the first pass, although the late answer says 2.
        QCOMPARE(badge.state(), 0);
        QVERIFY(shown.isEmpty());
        // This covers the first pass too: with nothing unread it had no reason to fetch the list.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/notifications").size(), 0);

        // Stopped: a refresh asked for sends nothing.
        const qsizetype sent = fixture.service.requests().size();
        // refreshNow() gives no task to await, so the events are processed once to let a request
        // go out if one were queued.
        badge.refreshNow();
        QCoreApplication::processEvents();
        QCOMPARE(fixture.service.requests().size(), sent);
    }

    void failedUnreadPageIsAnnouncedNextTime()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        AllNotificationPreferences preferences;
        QList<Announced> shown;
        NotificationsBadgeCubit badge(
            *fixture.notifications, preferences, [&shown](const QString& title, const QString& body) {
                shown.append({ title, body });
            });
        QSignalSpy refreshed(&badge, &NotificationsBadgeCubit::refreshFinished);
        badge.start();
        QVERIFY(refreshed.wait());
        fixture.addNotification(QStringLiteral("n1"), 1);
        // Only the list fails; the unread count still answers, so the badge shows 1 while the
        // announcement is missing.
        fixture.service.on("GET", "/api/v1/notifications", FakeResponse::error(503, QStringLiteral("x")));
        runTask(badge.refresh());
        QCOMPARE(badge.state(), 1);
        QVERIFY(shown.isEmpty());
        fixture.inbox.serve(fixture.service);
        // The count is 1 both times, so the announcement cannot hang on a rise in the count: the
        // failed pass must have left the watermark before n1.
        runTask(badge.refresh());
        QCOMPARE(shown.size(), 1);
    }
};

KORVANE_TEST(NotificationsHoldersTest)
#include "notifications_holders_test.moc"

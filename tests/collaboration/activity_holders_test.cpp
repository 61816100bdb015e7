/*
 * Drives the state holders for the activity feed, one item's history and the unread badge against
 * a fake HTTP service. Each test fills the fake inbox or overrides a route, runs a holder's task
 * to its end, then checks the holder's state and often the requests the service recorded.
 * Overrides supply the failures: error statuses, wrongly typed JSON and a delayed answer. Counting
 * requests shows whether a holder reloaded, or stayed silent when it should.
 */
#include "collaboration_fixture.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/application/item_activity_cubit.h"
#include "features/collaboration/application/unread_badge_cubit.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The activity feed, its unread badge and one item's history over the loopback service.
class ActivityHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Tout marquer lu" sends the highest sequence held, whatever the order of the list.
    void markAllReadSendsTheHighestSequence_data()
    {
        QTest::addColumn<QList<qint64>>("sequences"); // in the order the service lists them
        QTest::addColumn<QString>("sent");
        QTest::newRow("newest first") << QList<qint64> { 9, 8, 3 } << "9";
        QTest::newRow("oldest first") << QList<qint64> { 3, 8, 9 } << "9";
        // A sequence of 0 is still sent. Only an empty feed sends nothing, which the empty
        // expected text of the next row stands for.
        QTest::newRow("absent sequence") << QList<qint64> { 0 } << "0";
        QTest::newRow("empty feed") << QList<qint64> {} << QString();
    }
    void markAllReadSendsTheHighestSequence()
    {
        QFETCH(QList<qint64>, sequences);
        QFETCH(QString, sent);
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // Added in reverse: the fake lists the last added first.
        for (auto it = sequences.crbegin(); it != sequences.crend(); ++it) {
            fixture.inbox.addActivity(QStringLiteral("a%1").arg(*it), *it, QStringLiteral("FILE_UPLOADED"),
                QStringLiteral("envoi"), fixture.base);
        }
        int marks = 0;
        // The callback is counted to show that it runs once for a mark that went through and not
        // at all for an empty feed.
        ActivityFeedCubit cubit(*fixture.activity, [&marks] { ++marks; });
        runTask(cubit.load());
        runTask(cubit.markAllRead());
        QCOMPARE(marks, sent.isEmpty() ? 0 : 1);
        const QList<RecordedRequest> sentMarks = fixture.service.requestsTo("POST", "/api/v1/activity/read-until");
        QCOMPARE(sentMarks.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            // The sequence travels as a query item, so it is compared as text: 3, 8, 9 and 9, 8, 3
            // must both give "9".
            QCOMPARE(sentMarks.first().queryItem("sequence"), sent);
            // Followed by a reload that shows the service's truth.
            QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/activity/feed").size(), 2);
            for (const ActivityEntry& entry : cubit.as<ActivityFeedLoaded>()->entries)
                QVERIFY(entry.readByCurrentUser);
        }
    }

    void failedMarkStillReloads()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.inbox.addActivity(QStringLiteral("a1"), 1, QStringLiteral("X"), QStringLiteral("s"), fixture.base);
        // Takes the place of the fake's own answer, so marking the entry fails while the feed
        // still loads.
        fixture.service.on("POST", "/api/v1/activity/:id/read", FakeResponse::error(500, QStringLiteral("x")));
        ActivityFeedCubit cubit(*fixture.activity);
        runTask(cubit.load());
        runTask(cubit.markRead(QStringLiteral("a1")));
        // One request from load and one from the reload after the failed mark. The failure must
        // not replace the loaded feed with an error state.
        QCOMPARE(fixture.service.requestsTo("GET", "/api/v1/activity/feed").size(), 2);
        QVERIFY(cubit.is<ActivityFeedLoaded>());
    }

    void failuresAndWrongAnswersEndInErrors()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // The request succeeds, but the sequence number is text where a number is expected, so the
        // error has to come from reading the answer.
        fixture.service.on("GET", "/api/v1/activity/feed",
            FakeResponse::data(QJsonArray { QJsonObject { { "sequenceNumber", "7" } } }));
        ActivityFeedCubit feed(*fixture.activity);
        runTask(feed.load());
        QVERIFY(feed.is<ActivityFeedError>());

        fixture.service.on(
            "GET", "/api/v1/activity/items/:itemId/history", FakeResponse::error(403, QStringLiteral("interdit")));
        ItemActivityCubit history(*fixture.activity);
        runTask(history.load(QStringLiteral("i1")));
        QCOMPARE(history.as<ItemActivityError>()->failure.kind(), FailureKind::Forbidden);
        // The same holder loads again and must replace its earlier failure: a 403 gives Forbidden,
        // a summary of the wrong type gives Unknown.
        fixture.service.on("GET", "/api/v1/activity/items/:itemId/history",
            FakeResponse::data(QJsonArray { QJsonObject { { "summary", false } } }));
        runTask(history.load(QStringLiteral("i1")));
        QCOMPARE(history.as<ItemActivityError>()->failure.kind(), FailureKind::Unknown);
    }

    void itemHistoryHoldsTheLastTen()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // Twelve entries one second apart, of which the ten newest are kept, a12 first. The slash
        // in the item id must be encoded by the client, or it would split the single :itemId
        // segment of the route.
        for (int k = 1; k <= 12; ++k) {
            fixture.inbox.addActivity(QStringLiteral("a%1").arg(k), k, QStringLiteral("FILE_RENAMED"),
                QStringLiteral("renommé %1").arg(k), fixture.base.addSecs(k), QStringLiteral("i/1"));
        }
        // Has the highest sequence but belongs to another item. If the history were not limited to
        // one item, it would come first instead of a12.
        fixture.inbox.addActivity(
            QStringLiteral("other"), 13, QStringLiteral("X"), QStringLiteral("s"), fixture.base, QStringLiteral("i2"));
        ItemActivityCubit history(*fixture.activity);
        runTask(history.load(QStringLiteral("i/1")));
        const auto* loaded = history.as<ItemActivityLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->entries.size(), 10);
        QCOMPARE(loaded->entries.first().id, QStringLiteral("a12"));
    }

    void unreadBadgeFollowsTheSession()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.inbox.addActivity(QStringLiteral("a1"), 1, QStringLiteral("X"), QStringLiteral("s"), fixture.base);
        UnreadBadgeCubit badge(*fixture.activity);
        badge.start();
        QVERIFY(badge.isRunning());
        // start does not wait for the count, so the test waits for the first answer to arrive.
        QVERIFY(waitUntil([&] { return badge.state() == 1; }));

        // The answer of 5 is held back for 300 ms, long enough for stop to come while the request
        // is still open.
        fixture.service.on("GET", "/api/v1/activity/unread-count",
            FakeResponse::data(QJsonObject { { "unreadCount", 5 } }).withDelay(300));
        // The task starts running at the call, before it is awaited, so this refresh is already
        // under way when stop is called.
        QCoro::Task<> slow = badge.refresh();
        badge.stop();
        // Waits for the late answer to be handled. The badge must then still show 0: a count that
        // arrives after stop is dropped.
        runTask(std::move(slow));
        QCOMPARE(badge.state(), 0);
        QVERIFY(!badge.isRunning());
        // Stopped: the return to the foreground asks nothing.
        const qsizetype sent = fixture.service.requests().size();
        badge.resumed();
        // Gives a request queued on the event loop the chance to go out before the requests are
        // counted again.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.service.requests().size(), sent);
    }
};

KORVANE_TEST(ActivityHoldersTest)
#include "activity_holders_test.moc"

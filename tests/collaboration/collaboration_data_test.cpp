/*
 * Checks the notification and activity data sources in both directions: the values they read out
 * of JSON answers, and the path and query of the requests they send. Mapping and parsing tests
 * call static functions on literal JSON and need no service. The tests that go over HTTP each
 * build a CollaborationFixture of their own, check its started flag, and run every coroutine to
 * its end with runTask. Answers come from the fixture's inbox unless a test puts its own response
 * on a route with service.on.
 */
#include "collaboration_fixture.h"
#include "core/common/json_reader.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Text that is not valid JSON, or whose root is not an object, gives an empty object and no error.
// A typing mistake in a literal therefore shows up as missing fields in the test, not as a parse
// failure.
QJsonObject collaborationJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// The notification and activity answers as the data sources read them, over the
// loopback service.
class CollaborationDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notificationKinds_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("share received") << "SHARE_RECEIVED" << int(AppNotificationType::shareReceived)
                                        << "Nouveau partage";
        QTest::newRow("quota") << "QUOTA_WARNING" << int(AppNotificationType::quotaWarning) << "Alerte quota";
        // The wire name is matched with its case: the lower-case spelling of a known kind ends as
        // unknown with the generic title, like an empty or foreign name.
        QTest::newRow("lower case") << "share_received" << int(AppNotificationType::unknown) << "Notification";
        QTest::newRow("empty") << "" << int(AppNotificationType::unknown) << "Notification";
        QTest::newRow("other") << "FOO" << int(AppNotificationType::unknown) << "Notification";
    }
    void notificationKinds()
    {
        QFETCH(QString, wire);
        const AppNotificationType type = app_notification_type::fromWire(wire);
        // QTEST compares with the named column of the current row. The enum goes through int on
        // both sides because the column was declared as int.
        QTEST(int(type), "type");
        QTEST(app_notification_type::humanTitleFr(type), "title");
    }

    void notificationFields()
    {
        // The two dates differ on purpose: readAt has a T, a Z and microseconds, createdAt has a
        // space and no zone. The second must still be read as UTC, 09:00 staying 09:00 whatever
        // the zone of the machine.
        const AppNotification full = NotificationsRemoteDatasource::notificationFromJson(collaborationJson(
            R"({"id":"n1","type":"MENTION","actorUserId":"u1","itemId":"i1","message":"<b>hi</b>",
                "readAt":"2026-03-01T10:00:00.123456Z","createdAt":"2026-03-01 09:00:00"})"));
        QCOMPARE(full.type, AppNotificationType::mention);
        QCOMPARE(full.itemId, std::optional<QString>(QStringLiteral("i1")));
        QCOMPARE(full.message, QStringLiteral("<b>hi</b>"));
        // QTime keeps milliseconds, so .123456 is cut to 123.
        QCOMPARE(full.readAt->toUTC().time(), QTime(10, 0, 0, 123));
        QCOMPARE(full.createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));

        // Null, absent and unreadable are tolerated here: the null id and the absent type become
        // empty strings, "soon" leaves readAt unset, and "yesterday" falls back to the epoch
        // because createdAt is not optional.
        const AppNotification bare = NotificationsRemoteDatasource::notificationFromJson(
            collaborationJson(R"({"id":null,"readAt":"soon","createdAt":"yesterday"})"));
        QCOMPARE(bare.id, QString());
        QCOMPARE(bare.rawType, QString());
        QVERIFY(!bare.itemId && !bare.readAt);
        QCOMPARE(bare.createdAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));

        // This notification already has a read time, so markedRead must keep it and drop the
        // current time passed in.
        const AppNotification read = full.markedRead(QDateTime::currentDateTimeUtc());
        QCOMPARE(read.readAt, full.readAt);
    }

    // Each row gives one field a JSON type it cannot have. Unlike a null or a date that cannot be
    // parsed, that must throw instead of falling back to a default.
    void wrongTypesFailTheWholeAnswer_data()
    {
        QTest::addColumn<QByteArray>("notification");
        QTest::newRow("number id") << QByteArray(R"({"id":5})");
        QTest::newRow("object message") << QByteArray(R"({"id":"n","message":{}})");
        QTest::newRow("number createdAt") << QByteArray(R"({"id":"n","createdAt":12})");
    }
    void wrongTypesFailTheWholeAnswer()
    {
        QFETCH(QByteArray, notification);
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            NotificationsRemoteDatasource::notificationFromJson(collaborationJson(notification.constData())));
        // The activity entry does not depend on the row: the same numeric iconName is tried again
        // with each of them.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError,
            ActivityRemoteDatasource::entryFromJson(
                collaborationJson(R"({"id":"a","iconName":3})"), QDateTime::currentDateTimeUtc()));
    }

    void listAsksAndReadsPages()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // With 30 to a page, 35 notifications make two pages counted from 0. They come newest
        // first, so page 0 holds n35 to n6 and page 1 the remaining five, n5 to n1.
        fixture.addNotifications(35);
        const NotificationsPageResult page = runTask(fixture.notifications->list(30, false, 1));
        QCOMPARE(page.page, 1);
        QCOMPARE(page.totalPages, 2);
        QCOMPARE(page.items.size(), 5);
        QCOMPARE(page.items.first().id, QStringLiteral("n5"));
        const RecordedRequest request = fixture.service.lastRequest();
        // The raw bytes are compared, so the order of the parameters is part of the check, not
        // only their values.
        QCOMPARE(request.rawQuery, QByteArray("unread=false&page=1&size=30"));

        // No pagination: no further pages; elements that are no objects are skipped.
        fixture.service.on("GET", "/api/v1/notifications",
            FakeResponse::json(200, QJsonObject { { "data", QJsonArray { 1, QJsonObject { { "id", "x" } } } } }));
        // The response set just above now answers this path in place of the inbox; the 35
        // notifications no longer play a part.
        const NotificationsPageResult bare = runTask(fixture.notifications->list(30, true));
        QCOMPARE(bare.items.size(), 1);
        QCOMPARE(bare.totalPages, 0);
    }

    void countsAndMarks()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.addNotifications(3);
        QCOMPARE(runTask(fixture.notifications->unreadCount()), 3);
        runTask(fixture.notifications->markRead(QStringLiteral("n2")));
        QVERIFY(fixture.inbox.isRead(QStringLiteral("n2")));
        // The result is the number of notifications changed by this call: n2 was marked before, so
        // 2 of the 3 are left, and the count after it is 0.
        QCOMPARE(runTask(fixture.notifications->markAllRead()), 2);
        QCOMPARE(runTask(fixture.notifications->unreadCount()), 0);
        // An id taken from outside stays one segment of the path.
        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runTask(fixture.notifications->markRead(QStringLiteral("a/../b"))));
        // Each slash is sent as %2F, which keeps the route at one id segment. The inbox has no
        // such id, hence the NotFoundFailure; with bare slashes the request would name another
        // path.
        QCOMPARE(fixture.service.lastRequest().rawPath, QByteArray("/api/v1/notifications/a%2F..%2Fb/read"));
    }

    // The rows fix the order of lookup: the count inside data comes first, then the one at the top
    // level, then 0. A fraction is cut, 3.7 giving 3, and the text "5" is not converted but counts
    // as no number.
    void activityUnreadCountReadings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("top level") << QByteArray(R"({"unreadCount": 4})") << 4;
        QTest::newRow("data wins") << QByteArray(R"({"data": {"unreadCount": 2}, "unreadCount": 9})") << 2;
        QTest::newRow("empty data") << QByteArray(R"({"data": {}})") << 0;
        QTest::newRow("data without count, top level") << QByteArray(R"({"data": {}, "unreadCount": 3.7})") << 3;
        QTest::newRow("text") << QByteArray(R"({"unreadCount": "5"})") << 0;
        QTest::newRow("no body") << QByteArray() << 0;
    }
    void activityUnreadCountReadings()
    {
        QFETCH(QByteArray, body);
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        // The body is sent as raw bytes because one row needs an answer of 200 with nothing in it,
        // which no JSON value can express.
        fixture.service.on("GET", "/api/v1/activity/unread-count",
            FakeResponse::raw(200, body, QByteArrayLiteral("application/json")));
        QTEST(runTask(fixture.activity->unreadCount()), "count");
    }

    void activityEntries()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.inbox.addActivity(QStringLiteral("a1"), 4, QStringLiteral("FILE_UPLOADED"), QStringLiteral("envoi"),
            fixture.base, QStringLiteral("item 1"));
        const QList<ActivityEntry> feed = runTask(fixture.activity->feed());
        QCOMPARE(feed.size(), 1);
        QCOMPARE(feed.first().sequenceNumber, 4);
        QCOMPARE(fixture.service.lastRequest().rawQuery, QByteArray("page=1&size=30"));
        // The space in the id has to reach the service as %20. The inbox holds a single entry and
        // it belongs to this item, so the history must equal the whole feed field for field as the
        // entry type compares.
        const QList<ActivityEntry> history = runTask(fixture.activity->itemHistory(QStringLiteral("item 1")));
        QCOMPARE(history, feed);
        QCOMPARE(fixture.service.lastRequest().rawPath, QByteArray("/api/v1/activity/items/item%201/history"));
        QCOMPARE(fixture.service.lastRequest().rawQuery, QByteArray("size=10"));

        // Absent fields: sequence 0, unread, and the time the answer was read.
        const ActivityEntry bare = ActivityRemoteDatasource::entryFromJson(
            collaborationJson(R"({"id":"a","sequenceNumber":null,"itemId":null})"), fixture.clock.nowUtc());
        QCOMPARE(bare.sequenceNumber, 0);
        QVERIFY(!bare.readByCurrentUser);
        // The manual clock does not advance by itself, so this second reading equals the one
        // passed to entryFromJson; with the system clock the two could differ.
        QCOMPARE(bare.createdAt, fixture.clock.nowUtc());

        // The bound is inclusive: the only entry has sequence 4, and marking until 4 leaves
        // nothing unread.
        runTask(fixture.activity->markReadUntil(4));
        QCOMPARE(fixture.service.lastRequest().rawQuery, QByteArray("sequence=4"));
        QCOMPARE(fixture.inbox.unreadActivity(), 0);
    }

    // An error status must leave the task as an exception derived from Failure, which runTask
    // passes on to the caller. An empty list would look the same as a user without notifications.
    void httpErrorsAreFailures()
    {
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.service.on("GET", "/api/v1/activity/feed", FakeResponse::error(503, QStringLiteral("indisponible")));
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(fixture.activity->feed()));
        fixture.service.on("GET", "/api/v1/notifications", FakeResponse::error(500, QStringLiteral("panne")));
        QVERIFY_THROWS_EXCEPTION(Failure, runTask(fixture.notifications->list(30, false)));
    }
};

// The class carries Q_OBJECT inside a source file, so the .moc include has to follow it; without
// that include its meta-object code would not be built in and the slots could not be found.
KORVANE_TEST(CollaborationDataTest)
#include "collaboration_data_test.moc"

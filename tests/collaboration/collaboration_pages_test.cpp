/*
 * Shows the real notification and activity widgets over the loopback service and checks both what
 * is on screen and which requests the clicks and scrolling cause. Before each test function init
 * makes a fresh fixture and clears the record of opened items. A test fills the inbox first and
 * only then makes its page, so that the first load finds the data. Answers arrive through the
 * event loop, so states are awaited with waitUntil, and widgets are found by object name. The time
 * zone of the whole process is changed while the class runs.
 */
#include "collaboration_fixture.h"
#include "design_system/controls/row_list_host.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/presentation/activity_page.h"
#include "features/collaboration/presentation/activity_row.h"
#include "features/collaboration/presentation/collaboration_icons.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/collaboration/presentation/item_activity_tab.h"
#include "features/collaboration/presentation/notification_tile.h"
#include "features/collaboration/presentation/notifications_page.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QtTest/QTest>
#include <ctime>

using namespace korvane;
using namespace korvane::test;

namespace {

// What the page's opener callbacks were asked for, in call order. Comparing the three lists tells
// whether an item was opened from the cache or needed the service.
struct PageOpenerRecord {
    QStringList cachedLookups;
    QStringList remoteLookups;
    QStringList opened;
};

// The id is a value parameter, so it lives in the coroutine frame for as long as the task does.
// The record is a plain pointer and has to outlive the task. An item is found for whatever id is
// asked, so the remote lookup should not be reached.
QCoro::Task<std::optional<DriveItem>> pageCachedItem(QString itemId, PageOpenerRecord* record)
{
    record->cachedLookups << itemId;
    DriveItem item;
    item.id = itemId;
    item.driveId = QStringLiteral("d1");
    item.name = QStringLiteral("plan.pdf");
    co_return item;
}

QCoro::Task<DriveItem> pageRemoteItem(QString itemId, PageOpenerRecord* record)
{
    record->remoteLookups << itemId;
    throw NotFoundFailure(QStringLiteral("introuvable"));
    // Never reached, but it makes the function a coroutine. The exception is then stored in the
    // task and comes out where the task is awaited; without a co_return it would fly out of the
    // call itself.
    co_return DriveItem {};
}

QCoro::Task<> pageOpenFile(DriveItem item, PageOpenerRecord* record)
{
    record->opened << item.id;
    co_return;
}

// Gives null when no tile carries the id. The tests use the result at once, so the list must be on
// screen before they ask.
NotificationTile* tileOf(QWidget& page, const QString& id)
{
    for (NotificationTile* tile : page.findChildren<NotificationTile*>()) {
        if (tile->notification().id == id)
            return tile;
    }
    return nullptr;
}

// isVisible is also false when an ancestor is hidden, so a view that exists in the page but is not
// the one shown does not count as showing.
bool showing(QWidget& page, const char* objectName)
{
    QWidget* shown = page.findChild<QWidget*>(QLatin1String(objectName));
    return shown && shown->isVisible();
}

} // namespace

// The notification and activity screens over the loopback service, offscreen.
class CollaborationPagesTest : public QObject {
    Q_OBJECT

    QByteArray m_savedZone;
    // Lives until init replaces it for the next test. The new fixture is built before the old one
    // is destroyed, so two services exist for a moment.
    std::unique_ptr<CollaborationFixture> m_fixture;
    PageOpenerRecord m_record;

    // The callbacks hold plain pointers to the fixture and the record. The page must therefore go
    // before init replaces the fixture, which holds as long as the test keeps it in a local
    // variable.
    std::unique_ptr<NotificationsPage> makeNotificationsPage()
    {
        CollaborationFixture* fixture = m_fixture.get();
        PageOpenerRecord* record = &m_record;
        auto page = std::make_unique<NotificationsPage>(NotificationsPageDependencies {
            .makeList =
                [fixture] {
                    return std::make_unique<NotificationsListCubit>(*fixture->notifications, nullptr, fixture->clock);
                },
            .opener = {
                .cachedItem = [record](QString id) { return pageCachedItem(std::move(id), record); },
                .remoteItem = [record](QString id) { return pageRemoteItem(std::move(id), record); },
                .openFile = [record](DriveItem item) { return pageOpenFile(std::move(item), record); },
            },
            .clock = &fixture->clock,
        });
        // A fixed size gives the same viewport on each run; the scrolling test needs the list to
        // be taller than it.
        page->resize(720, 560);
        page->show();
        return page;
    }

private Q_SLOTS:
    // The day boundaries are local: Tokyo is 9 hours ahead, so both notifications below
    // fall on the same UTC day.
    void initTestCase()
    {
        m_savedZone = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        // The C library reads TZ again only when told to, so this has to follow the change of the
        // variable, here and in cleanupTestCase.
        tzset();
    }
    void cleanupTestCase()
    {
        // An unset variable and an empty one look the same in the saved value; both are restored
        // as unset.
        if (m_savedZone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_savedZone);
        tzset();
    }
    void init()
    {
        m_fixture = std::make_unique<CollaborationFixture>();
        // When a check fails in init, Qt Test does not run the test function that follows.
        QVERIFY(m_fixture->started);
        m_record = {};
        // 2026-03-10 12:00 in Tokyo.
        m_fixture->clock.set(QDateTime(QDate(2026, 3, 10), QTime(3, 0), Qt::UTC));
    }

    void groupsTodayAndEarlierByLocalDay()
    {
        // In UTC these are 14:59 and 15:30 on 9 March, 31 minutes apart on one day. Grouping by
        // UTC day would put both under the earlier header, since the clock stands at 10 March.
        const QTimeZone tokyo("Asia/Tokyo");
        m_fixture->inbox.addNotification(QStringLiteral("yesterday"), QStringLiteral("MENTION"),
            QStringLiteral("hier soir"), QDateTime(QDate(2026, 3, 9), QTime(23, 59), tokyo));
        m_fixture->inbox.addNotification(QStringLiteral("today"), QStringLiteral("SHARE_RECEIVED"),
            QStringLiteral("<b>Alice</b> a partagé « Plan »"), QDateTime(QDate(2026, 3, 10), QTime(0, 30), tokyo));
        auto page = makeNotificationsPage();
        QVERIFY(waitUntil([&] { return showing(*page, "notificationsList"); }));
        QCOMPARE(page->findChild<RowListHost*>("notificationsToday")->keys(), QStringList { "today" });
        QCOMPARE(page->findChild<RowListHost*>("notificationsEarlier")->keys(), QStringList { "yesterday" });
        QCOMPARE(page->findChild<QLabel*>("notificationsTodayHeader")->text(), QStringLiteral("Aujourd'hui"));
        QCOMPARE(page->findChild<QLabel*>("notificationsEarlierHeader")->text(), QStringLiteral("Plus ancien"));
        NotificationTile* today = tileOf(*page, QStringLiteral("today"));
        auto* message = today->findChild<QLabel*>("notificationMessage");
        // The message contains markup as plain characters; with automatic text format the label
        // would render the bold tag instead of showing it.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(today->findChild<QLabel*>("notificationTitle")->text(), QStringLiteral("Nouveau partage"));
        // The time is written in local time as well: 00:30 on the 10th, not 15:30 on the 9th.
        QCOMPARE(today->findChild<QLabel*>("notificationTime")->text(), QStringLiteral("2026-03-10 00:30:00"));
    }

    void emptyUnreadFilter()
    {
        // The last argument makes the notification already read. It shows in the full list and
        // leaves nothing for the unread filter.
        m_fixture->inbox.addNotification(
            QStringLiteral("n1"), QStringLiteral("GENERIC"), QStringLiteral("lu"), m_fixture->base, {}, true);
        auto page = makeNotificationsPage();
        QVERIFY(waitUntil([&] { return showing(*page, "notificationsList"); }));
        page->findChild<QAbstractButton*>("notificationsUnreadFilter")->click();
        QVERIFY(waitUntil([&] { return showing(*page, "notificationsEmpty"); }));
        QCOMPARE(page->findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("Aucune notification non lue"));
        QCOMPARE(page->findChild<QLabel*>("emptySubtitle")->text(), QStringLiteral("Vous êtes à jour."));
        QVERIFY(page->findChild<QAbstractButton*>("notificationsUnreadFilter")->isChecked());
        // The filter is applied by the service, not to the tiles already loaded: the click must
        // have sent a new request with unread=true.
        QCOMPARE(m_fixture->service.lastRequest().queryItem("unread"), QStringLiteral("true"));
    }

    // An unread one is marked read, then its cached item opens without a lookup on the
    // service; a read one is only opened.
    void clickMarksThenOpens()
    {
        m_fixture->addNotification(QStringLiteral("unread"), 2, QStringLiteral("MENTION"), QStringLiteral("item-1"));
        m_fixture->inbox.addNotification(QStringLiteral("read"), QStringLiteral("MENTION"), QStringLiteral("vu"),
            m_fixture->base, QStringLiteral("item-2"), true);
        auto page = makeNotificationsPage();
        QVERIFY(waitUntil([&] { return showing(*page, "notificationsList"); }));
        QTest::mouseClick(tileOf(*page, QStringLiteral("unread")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_record.opened.size() == 1; }));
        // Checked without waiting, because the opening is the last step: once the item is recorded
        // as opened, the mark has to have reached the service.
        QVERIFY(m_fixture->inbox.isRead(QStringLiteral("unread")));
        // The tile is looked up again, so the check holds whether the list updated its widget or
        // replaced it.
        QVERIFY(!tileOf(*page, QStringLiteral("unread"))->findChild<QWidget*>("notificationUnreadDot")->isVisible());
        QTest::mouseClick(tileOf(*page, QStringLiteral("read")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_record.opened.size() == 2; }));
        // The extra parentheses are needed: the preprocessor does not see braces as grouping and
        // would split the macro's arguments at the comma.
        QCOMPARE(m_record.opened, (QStringList { "item-1", "item-2" }));
        QVERIFY(m_record.remoteLookups.isEmpty());
        // One request for two clicks: the notification that was already read must not be marked
        // again.
        QCOMPARE(m_fixture->service.requestsTo("POST", "/api/v1/notifications/:id/read").size(), 1);
    }

    void scrollingToTheEndLoadsTheNextPage()
    {
        m_fixture->addNotifications(35);
        auto page = makeNotificationsPage();
        QVERIFY(waitUntil([&] { return showing(*page, "notificationsList"); }));
        // Gives pending layout and scroll events their turn, so that a second page asked for too
        // early would show in the count below. As long as nobody scrolls, one request is right.
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture->service.requestsTo("GET", "/api/v1/notifications").size(), 1);
        QScrollBar* bar = page->findChild<QScrollArea*>("notificationsList")->verticalScrollBar();
        // Moving the bar from code emits the same valueChanged signal as dragging it, which is
        // enough to set off the next load. That request asks for page 1, as pages count from 0.
        bar->setValue(bar->maximum());
        QVERIFY(waitUntil([&] { return page->findChildren<NotificationTile*>().size() == 35; }));
        QCOMPARE(m_fixture->service.lastRequest().queryItem("page"), QStringLiteral("1"));
        // All 35 tiles are there, so there is no further page and the loading row must be gone.
        QVERIFY(!page->findChild<QWidget*>("notificationsMore")->isVisible());
    }

    void activityPageMarksAndReloads()
    {
        m_fixture->inbox.addActivity(QStringLiteral("a1"), 3, QStringLiteral("FILE_DELETED"),
            QStringLiteral("Vous avez supprimé <i>x</i>"), m_fixture->base);
        m_fixture->inbox.addActivity(QStringLiteral("a2"), 4, QStringLiteral("SHARE_GRANTED"),
            QStringLiteral("Partagé avec Bob"), m_fixture->base.addSecs(60));
        ActivityPage page(std::make_unique<ActivityFeedCubit>(*m_fixture->activity));
        page.resize(720, 560);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChildren<ActivityRow*>().size() == 2; }));
        QCOMPARE(page.findChild<QLabel*>("activitySummary")->textFormat(), Qt::PlainText);
        // This pointer is used again after the reload, so the test relies on the page updating its
        // rows in place. A page that rebuilt them would leave it dangling.
        auto* dot = page.findChildren<ActivityRow*>().first()->findChild<QAbstractButton*>("activityMarkRead");
        QCOMPARE(dot->toolTip(), QStringLiteral("Marquer lu"));
        dot->click();
        // Not optimistic: the dot goes with the reload that follows the mark.
        QVERIFY(waitUntil([&] { return dot->isHidden(); }));
        // One of the two entries stays unread: the button of a row must not mark the whole feed.
        QCOMPARE(m_fixture->inbox.unreadActivity(), 1);
        // The first load and the reload after the mark.
        QCOMPARE(m_fixture->service.requestsTo("GET", "/api/v1/activity/feed").size(), 2);
        page.findChild<QAbstractButton*>("activityMarkAllRead")->click();
        QVERIFY(waitUntil([&] { return m_fixture->inbox.unreadActivity() == 0; }));
        // Marking everything sends the highest sequence of the feed, 4 out of 3 and 4. The last
        // request is taken, so an earlier one on this route would not disturb the check.
        QCOMPARE(m_fixture->service.requestsTo("POST", "/api/v1/activity/read-until").last().queryItem("sequence"),
            QStringLiteral("4"));
    }

    void itemActivityTabShowsTheHistory()
    {
        m_fixture->inbox.addActivity(QStringLiteral("a1"), 1, QStringLiteral("FILE_RENAMED"),
            QStringLiteral("Renommé en plan.pdf"), m_fixture->base, QStringLiteral("item-1"));
        ItemActivityTab tab(*m_fixture->activity, QStringLiteral("item-1"));
        tab.resize(320, 400);
        tab.show();
        QVERIFY(waitUntil([&] { return tab.findChildren<ActivityRow*>().size() == 1; }));
        // The inbox has an entry for item-1 only, so this tab gets a successful but empty answer,
        // which must show the empty view and not the error.
        ItemActivityTab other(*m_fixture->activity, QStringLiteral("item-2"));
        other.show();
        QVERIFY(waitUntil([&] { return showing(other, "itemActivityEmpty"); }));
        // A failure is its short text alone: the tab loads again only for another item.
        m_fixture->service.on(
            "GET", "/api/v1/activity/items/item-3/history", FakeResponse::error(500, QStringLiteral("panne")));
        ItemActivityTab failing(*m_fixture->activity, QStringLiteral("item-3"));
        failing.show();
        QVERIFY(waitUntil([&] { return showing(failing, "itemActivityError"); }));
        QVERIFY(failing.findChild<QWidget*>("itemActivityError")->findChildren<QAbstractButton*>().isEmpty());
    }

    // An item's details draw each event by its own table, whatever the letter case, with
    // "info" for the rest (the feed's own types included); a summary takes two lines at
    // most, the whole of it in the tooltip; the activity page shows its summaries whole.
    void itemActivityRowsTakeTheDetailsGlyphs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("glyph");
        QTest::newRow("file created") << "file_created" << int(CollaborationGlyph::addCircle);
        QTest::newRow("folder created, capitals") << "FOLDER_CREATED" << int(CollaborationGlyph::addCircle);
        QTest::newRow("file modified") << "file_modified" << int(CollaborationGlyph::pencil);
        QTest::newRow("file updated") << "File_Updated" << int(CollaborationGlyph::pencil);
        QTest::newRow("folder deleted") << "folder_deleted" << int(CollaborationGlyph::bin);
        QTest::newRow("share updated") << "share_updated" << int(CollaborationGlyph::share);
        QTest::newRow("share revoked") << "SHARE_REVOKED" << int(CollaborationGlyph::block);
        QTest::newRow("version created") << "version_created" << int(CollaborationGlyph::history);
        QTest::newRow("file downloaded") << "file_downloaded" << int(CollaborationGlyph::download);
        QTest::newRow("a type of the feed") << "FILE_UPLOADED" << int(CollaborationGlyph::info);
        QTest::newRow("no type") << "" << int(CollaborationGlyph::info);
    }
    void itemActivityRowsTakeTheDetailsGlyphs()
    {
        QFETCH(QString, type);
        QFETCH(int, glyph);
        // arg replaces each %1 of the repeated text at once. Even with the empty type this gives 6
        // times 41, that is 246 characters, far more than two lines hold in a tab 320 wide.
        const QString summary = QStringLiteral("Jeanne a modifié le rapport trimestriel %1 ").repeated(6).arg(type);
        m_fixture->inbox.addActivity(QStringLiteral("a1"), 1, type, summary, m_fixture->base, QStringLiteral("item-1"));
        ItemActivityTab tab(*m_fixture->activity, QStringLiteral("item-1"));
        tab.resize(320, 400);
        tab.show();
        QVERIFY(waitUntil([&] { return tab.findChildren<ActivityRow*>().size() == 1; }));
        ActivityRow* row = tab.findChild<ActivityRow*>();
        QWidget* shown = row->findChild<QWidget*>("activityGlyph");
        QVERIFY(shown);
        // The glyph is checked by its picture: a second avatar of the expected kind and the same
        // width is rendered and compared pixel by pixel. As a child of the tab it takes over the
        // same palette and font; declared after the tab, it is destroyed before its parent.
        CollaborationAvatar expected(CollaborationGlyph(glyph), shown->width(), &tab);
        QCOMPARE(shown->grab().toImage(), expected.grab().toImage());

        auto* text = row->findChild<QLabel*>("activitySummary");
        // The summary is cut to the width of the label, which is known only after layout, hence
        // the wait. One line break means two lines, and U+2026, the ellipsis, must end the second.
        QVERIFY(waitUntil([&] { return text->text().count(QLatin1Char('\n')) == 1; }));
        QVERIFY2(text->text().endsWith(QChar(0x2026)), qPrintable(text->text()));
        // Two lines and some margin fit under this limit, a third line does not.
        QVERIFY(text->height() < 3 * text->fontMetrics().lineSpacing());
        // U+200B is the zero-width space, an invisible place where a line may wrap. It is taken
        // out so that the visible characters can be compared with the original summary.
        QCOMPARE(QString(text->toolTip()).remove(QChar(0x200B)), summary);

        ActivityPage page(std::make_unique<ActivityFeedCubit>(*m_fixture->activity));
        page.resize(720, 560);
        page.show();
        QVERIFY(waitUntil([&] { return page.findChildren<ActivityRow*>().size() == 1; }));
        QCOMPARE(QString(page.findChild<QLabel*>("activitySummary")->text()).remove(QChar(0x200B)), summary);
    }
};

KORVANE_TEST(CollaborationPagesTest)
#include "collaboration_pages_test.moc"

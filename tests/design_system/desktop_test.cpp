/*
 * Drives a drop zone and a status bar through real shown windows and checks what a user would see:
 * accepted drags, emitted paths, visible segments. Drag events are built by hand and passed to
 * QCoreApplication::sendEvent, so the widget has handled each one by the time the next check runs.
 * Slots ending in _data fill a table, and QtTest runs the slot of the same name once for each row.
 * Windows are shown and waited for before visibility or geometry is read, because both depend on
 * the window being up.
 */
#include "design_system/desktop/desktop_status_bar.h"
#include "design_system/desktop/drop_zone.h"
#include "design_system/desktop/status_bar_segment.h"
#include "support/test_registry.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

using namespace korvane;

// QtTest stores every data column as a meta type, so addColumn and QFETCH of this list need it
// known to the meta-type system.
Q_DECLARE_METATYPE(QList<QUrl>)

namespace {

// The result has no parent, so the caller owns it. Drag events keep just a pointer to the data: it
// has to outlive every event built on it, which is why callers hold it in a unique_ptr declared
// before the events.
QMimeData* mimeWith(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

// The drop zone and the status bar of wide windows.
class DesktopComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only local files count, under the path the URL names: "%2520" in a URL is a file
    // whose name really holds "%20", never "a b".
    void dropsKeepLocalPathsOnly_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("files and a folder") << QList { QUrl::fromLocalFile(QStringLiteral("/home/u/a.txt")),
            QUrl::fromLocalFile(QStringLiteral("/home/u/Photos")) }
                                            << QStringList { "/home/u/a.txt", "/home/u/Photos" };
        QTest::newRow("encoded name") << QList { QUrl(QStringLiteral("file:///tmp/a%2520b.txt")) }
                                      << QStringList { "/tmp/a%20b.txt" };
        QTest::newRow("web link") << QList { QUrl(QStringLiteral("https://example.org/a.txt")) } << QStringList();
        // One local file is enough for the drag to be accepted; the https and smb entries are then
        // left out of the emitted list rather than spoiling the whole drop.
        QTest::newRow("mixed") << QList { QUrl(QStringLiteral("https://example.org/x")),
            QUrl::fromLocalFile(QStringLiteral("/tmp/y.pdf")), QUrl(QStringLiteral("smb://host/share/z")) }
                               << QStringList { "/tmp/y.pdf" };
    }
    void dropsKeepLocalPathsOnly()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QStringList, paths);
        QWidget window;
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        auto* zone = new DropZone(new QWidget, &window);
        layout->addWidget(zone);
        window.show();
        // isVisible() is true just when every ancestor is shown too, so without this the hint
        // would read as hidden even during an accepted drag.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy dropped(zone, &DropZone::filesDropped);

        std::unique_ptr<QMimeData> data(mimeWith(urls));
        const QPointF at(50, 40);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        // A drag that carries no local file is refused and shows no hint.
        QCOMPARE(enter.isAccepted(), !paths.isEmpty());
        QCOMPARE(zone->isDragging(), !paths.isEmpty());
        QCOMPARE(zone->findChild<QWidget*>(QStringLiteral("dropHint"))->isVisible(), !paths.isEmpty());

        // The drop is sent for refused drags as well: a payload with no local file must stay
        // silent even if a drop reaches the zone.
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &drop);
        QVERIFY(!zone->isDragging());
        QVERIFY(!zone->findChild<QWidget*>(QStringLiteral("dropHint"))->isVisible());
        // Leaves before dropped.first(), which may not be called on an empty spy.
        if (paths.isEmpty()) {
            QCOMPARE(dropped.count(), 0);
            return;
        }
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().at(0).toStringList(), paths);
        // The event carries a position local to the zone, (50, 40), while the signal reports it in
        // screen coordinates, ready for placing something such as a menu there.
        QCOMPARE(dropped.first().at(1).toPoint(), zone->mapToGlobal(at.toPoint()));
    }

    void leavingClearsTheHint()
    {
        DropZone zone(new QWidget);
        zone.resize(300, 200);
        zone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&zone));
        std::unique_ptr<QMimeData> data(mimeWith({ QUrl::fromLocalFile(QStringLiteral("/tmp/a")) }));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&zone, &enter);
        QVERIFY(zone.isDragging());
        QDragLeaveEvent leave;
        // A drag that goes away without dropping has to undo what the enter event set up, both the
        // flag and the hint.
        QCoreApplication::sendEvent(&zone, &leave);
        QVERIFY(!zone.isDragging());
        QVERIFY(!zone.findChild<QWidget*>(QStringLiteral("dropHint"))->isVisible());
    }

    void statusBarNeedsAWideWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("shown");
        // The two rows sit on either side of the limit: 1200 itself is wide enough, one pixel less
        // is not.
        QTest::newRow("1199") << 1199 << false;
        QTest::newRow("1200") << 1200 << true;
    }
    void statusBarNeedsAWideWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        auto* bar = new DesktopStatusBar(1200, &window);
        layout->addWidget(bar);
        QList<QWidget*> leading;
        for (int i = 0; i < 3; ++i)
            leading.append(new StatusBarSegment(AppIconGlyph::Folder, QStringLiteral("s%1").arg(i), QString()));
        bar->setSegments(leading, {});
        // Sized before it is shown, so the bar's first layout already happens at the width under
        // test.
        window.resize(windowWidth, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bar->isShownAtWindowWidth(), shown);
        // Below the limit the bar must give up its height too, so that the layout keeps no empty
        // strip at the bottom.
        QCOMPARE(bar->height(), shown ? DesktopStatusBar::kHeight : 0);
        // Three leading segments, two separators; an empty trailing list adds none.
        QCOMPARE(bar->findChildren<QWidget*>(QStringLiteral("statusBarSeparator")).size(), 2);
    }

    // A bar narrower than its segments: the trailing one (what sync says, here the
    // longest message it has) reads whole, and leading ones give way from the last.
    void trailingSegmentReadsWholeInANarrowBar_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("leadingShown");
        QTest::newRow("room for all") << 1400 << 3;
        QTest::newRow("room for one leading") << 690 << 1;
        QTest::newRow("room for none") << 560 << 0;
    }
    void trailingSegmentReadsWholeInANarrowBar()
    {
        QFETCH(int, barWidth);
        QFETCH(int, leadingShown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto* row = new QHBoxLayout;
        auto* bar = new DesktopStatusBar(1200, &window);
        // The bar gets its own fixed width inside a window 1440 wide. The window thus stays above
        // the 1200 limit in every row and just the room for segments changes, even at 560.
        bar->setFixedWidth(barWidth);
        row->addWidget(bar);
        row->addStretch(1);
        layout->addLayout(row);
        QList<QWidget*> leading;
        for (const QString& label : { QStringLiteral("Mon espace personnel"), QStringLiteral("2.4 GB sur 10 GB"),
                 QStringLiteral("12 hors ligne") })
            leading.append(new StatusBarSegment(AppIconGlyph::Folder, label, QString()));
        auto* sync = new StatusBarSegment(AppIconGlyph::SyncProblem,
            QStringLiteral("Espace disque insuffisant : 1023.9 MB nécessaires pour les fichiers en attente"), QString());
        bar->setSegments(leading, { sync });
        window.resize(1440, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Segments may still be moving after the window is exposed, so the comparison is retried
        // until the layout settles. A width equal to the size hint means the message is not cut.
        QTRY_COMPARE(sync->width(), sync->sizeHint().width());
        // QRect::right() is the last column inside the rectangle, left + width - 1, so in a bar
        // 560 wide the largest passing value is 559.
        QVERIFY(sync->geometry().right() < bar->width());
        const int shown = int(std::count_if(leading.cbegin(), leading.cend(), [](QWidget* w) { return w->isVisible(); }));
        QCOMPARE(shown, leadingShown);
    }

    void clickableSegmentReportsClicks()
    {
        StatusBarSegment segment(AppIconGlyph::Sync, QStringLiteral("<b>2</b>"), QStringLiteral("tip"));
        // The segment is never put in a layout, and mouseClick aims at the centre of the widget,
        // so it needs a real size first.
        segment.resize(segment.sizeHint());
        QSignalSpy clicks(&segment, &StatusBarSegment::clicked);
        QTest::mouseClick(&segment, Qt::LeftButton);
        // The spy watches from before the first click, so the later total of 1 also shows that the
        // click made while not clickable was dropped and not reported late.
        QCOMPARE(clicks.count(), 0);
        segment.setClickable(true);
        QTest::mouseClick(&segment, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(segment.cursor().shape(), Qt::PointingHandCursor);
    }
};

// The moc include has to come after the class: Q_OBJECT is used in a source file, and the
// generated code needs the full definition.
KORVANE_TEST(DesktopComponentsTest)
#include "desktop_test.moc"

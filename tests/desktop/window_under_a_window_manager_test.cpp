/*
 * This test starts the desktop program on a private X display with a real window manager and
 * checks where its first window lands. A helper brings up the server, then the window manager, and
 * waits for each before going on. The program then runs to its end and prints named rectangles for
 * the free area, the frame and the client area, which the test parses and compares. It is skipped
 * where the needed tools are not installed.
 */
#include "support/test_registry.h"
#include "support/run_task.h"

#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>

namespace {

// A display of its own with a window manager that draws frames, as users have: Xvfb
// and openbox, each ended with the test.
class FramedDisplay {
public:
    // Any return before the end leaves m_managing false, so a failed start shows up as isReady()
    // being false and not as an exception.
    explicit FramedDisplay(const QSize& size)
    {
        // The display number is read from standard output, so the server's messages on standard
        // error must not be mixed into it.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the server picks a free display and writes its number.
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        // The wait also ends when the server exits, so a failed start does not use up the full 30
        // seconds. The line read below is then empty.
        if (!korvane::test::waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, 30000))
            return;
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        m_manager.setProcessEnvironment(environment());
        m_manager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        // Managing once it names itself on the root window.
        m_managing = korvane::test::waitUntil(
            [this] {
                // Each round runs a new xprop, since one run reports the property just once. Its
                // output holds "window id" only after the window manager has set the property.
                QProcess check;
                check.setProcessEnvironment(environment());
                check.start(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
                check.waitForFinished(5000);
                return check.readAllStandardOutput().contains("window id");
            },
            30000);
    }
    ~FramedDisplay()
    {
        // The window manager goes first because it is a client of the server. Each gets five
        // seconds to end by itself before it is killed, and the last wait collects the killed
        // process.
        for (QProcess* process : { &m_manager, &m_server }) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    bool isReady() const { return m_managing && m_manager.state() == QProcess::Running; }
    // Based on the caller's environment, but tied to the private display. The xcb platform is
    // forced and the Wayland variable removed so that programs do not open on the desktop of
    // whoever runs the tests.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

private:
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    bool m_managing = false;
};

// Reads a name followed by x, y, width and height, so "area 0 0 1440 900" gives a rectangle of
// 1440x900 at the origin. A line with another number of parts gives an empty rectangle.
QRect rectOf(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 5)
        return {};
    return QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
}

} // namespace

// The first window under a real window manager: the normal size, centred, where it fits
// with its frame; on a smaller screen the free area less the frame, so that the title bar
// and its buttons are on screen.
class WindowUnderAWindowManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theFramedWindowLiesOnScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("normalSize");
        QTest::newRow("1440x900: normal size") << QSize(1440, 900) << true;
        QTest::newRow("1000x700: the free area") << QSize(1000, 700) << false;
        QTest::newRow("1200x780: normal size does not fit with its frame") << QSize(1200, 780) << false;
    }
    void theFramedWindowLiesOnScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, normalSize);
        for (const char* program : { "Xvfb", "openbox", "xprop" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(program))));
        }
        // Declared before the window process, so the display outlives it even when a check below
        // ends the test early.
        FramedDisplay display(screen);
        QVERIFY(display.isReady());
        QProcess window;
        window.setProcessEnvironment(display.environment());
        window.start(QStringLiteral(KORVANE_DESKTOP_PEER), { QStringLiteral("window"), QStringLiteral("0") });
        QVERIFY(window.waitForFinished(40000));
        QCOMPARE(window.exitCode(), 0);
        // Keyed by the first word of each line. A name that was not printed yields an empty
        // rectangle, which the checks below turn into a failure: a missing frame has height 0 and
        // cannot be taller than the client area.
        QHash<QByteArray, QRect> rects;
        for (const QByteArray& line : window.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                rects.insert(line.split(' ').first(), rectOf(line));
        }
        const QRect area = rects.value("area");
        const QRect frame = rects.value("frame");
        const QRect client = rects.value("client");
        QVERIFY(!area.isEmpty() && !client.isEmpty());
        // Framed: the window manager's decoration surrounds the client area.
        QVERIFY2(frame.height() > client.height(), qPrintable(QStringLiteral("frame %1, client %2").arg(frame.height()).arg(client.height())));
        QVERIFY2(area.contains(frame),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4 off the area %5x%6")
                    .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                    .arg(area.width()).arg(area.height())));
        if (normalSize) {
            QCOMPARE(client.size(), QSize(1200, 780));
            // One pixel of slack, because both the centring and QRect::center() round to whole
            // pixels.
            QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
            QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
        } else {
            // Together with the frame lying inside the area, equal sizes mean that the frame fills
            // the free area exactly.
            QCOMPARE(frame.size(), area.size());
        }
    }
};

KORVANE_TEST(WindowUnderAWindowManagerTest)

#include "window_under_a_window_manager_test.moc"

/*
 * Drives the Qt window, the tray icon and the notification sinks against the display and session
 * bus the test process runs on, instead of fakes. The window and tray tests go through a
 * controller or service and then read the result back from the QWidget, QMenu or QSystemTrayIcon
 * underneath. The notification tests claim well-known bus names on connections of their own, and
 * scope guards give those names back. Where the machine lacks a bus or tray, or a name is already
 * taken, the test skips instead of failing.
 */
#include "desktop/desktop_window_controller.h"
#include "desktop/freedesktop_notification_sink.h"
#include "desktop/hide_to_tray_listener.h"
#include "desktop/korva_tray_service.h"
#include "desktop/qt_desktop_window.h"
#include "desktop/qt_tray_icon.h"
#include "desktop/system_notifier.h"
#include "desktop/tray_icon_art.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QMutex>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QWidget>

using namespace korvane;

namespace {

// A notification server on the session bus that records what it is sent.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Returns a copy made under the lock, because the test thread polls this while Notify appends
    // on the server's thread.
    QList<QStringList> received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

public Q_SLOTS:
    // A server lists body-markup when it interprets tags in the body, which is why the notifier
    // test expects escaped text.
    QStringList GetCapabilities() { return { QStringLiteral("body"), QStringLiteral("body-markup") }; }
    // QtDBus matches an incoming call to a slot by its parameter types, so the unnamed parameters
    // must stay even though they are not recorded. The returned id is the list size after the
    // append, so the first notification gets 1.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
        const QStringList&, const QVariantMap&, int)
    {
        QMutexLocker lock(&m_mutex);
        m_received.append({ appName, summary, body });
        return uint(m_received.size());
    }

private:
    mutable QMutex m_mutex;
    QList<QStringList> m_received;
};

} // namespace

// The real window, tray icon and notifier on this machine's platform.
class DesktopSmokeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realWindowHidesOnCloseAndTogglesThePopup()
    {
        QWidget mainWindow;
        QtDesktopWindow window(&mainWindow);
        DesktopWindowController controller(window);
        controller.initialize(false);
        HideToTrayListener hideToTray(window);
        window.addListener(&hideToTray);

        QVERIFY(mainWindow.isVisible());
        QCOMPARE(mainWindow.windowTitle(), QStringLiteral("Korvane"));
        // Its own sizes, as far as the display allows (the test platform's is 800 x 600).
        const QRect display = QGuiApplication::primaryScreen()->availableGeometry();
        // boundedTo takes the smaller value of each dimension. On a 1000 x 700 display the minimum
        // stays 900 x 600 while the size becomes 1000 x 700; on 800 x 600 both become 800 x 600.
        QCOMPARE(mainWindow.minimumSize(), QSize(900, 600).boundedTo(display.size()));
        QCOMPARE(mainWindow.size(), QSize(1200, 780).boundedTo(display.size()));
        QVERIFY(display.contains(mainWindow.geometry()));

        // QWidget::close returns false when the close event is refused, so false together with an
        // invisible window means hidden, not closed.
        QVERIFY(!mainWindow.close()); // the close box is turned into hiding
        QVERIFY(!mainWindow.isVisible());
        controller.show();
        QVERIFY(mainWindow.isVisible());

        // Shown, the window gets its frame, which the controller then counts.
        QCoreApplication::processEvents();
        // Read only after the pending events have run, since this is the geometry that leaving the
        // popup must restore exactly.
        const QRect before = mainWindow.geometry();
        controller.enterCompactPopup();
        // QWidget::setWindowFlags hides a shown widget, so visibility is checked after the
        // stay-on-top flag is set and again after it is cleared.
        QVERIFY(mainWindow.isVisible());
        QVERIFY(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Expected in full, with no bounding by the display: on an 800 x 600 display the popup is
        // still 640 high.
        QCOMPARE(mainWindow.size(), QSize(460, 640));
        controller.exitCompactPopup();
        QVERIFY(!mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(mainWindow.geometry(), before);
        QVERIFY(mainWindow.isVisible());
    }

    void realTrayBuildsItsMenuAndIcons()
    {
        // A QIcon can be non-null although nothing can be drawn from it, so a pixmap is rendered
        // for each. The stem is the failure message and tells which one is missing.
        for (const char* stem : { "tray_idle", "tray_syncing", "tray_error" }) {
            const QIcon icon = TrayIconArt::icon(QLatin1String(stem));
            QVERIFY2(!icon.pixmap(32).isNull(), stem);
        }

        QWidget mainWindow;
        QtDesktopWindow window(&mainWindow);
        DesktopWindowController controller(window);
        QtTrayIcon tray;
        KorvaTrayService service(tray, controller);
        service.initialize();
        QVERIFY(service.isInitialized());
        QCOMPARE(tray.systemTrayIcon().toolTip(), KorvaTrayService::startToolTip);
        service.updateState(TraySyncState::syncing);
        QCOMPARE(tray.systemTrayIcon().toolTip(), QStringLiteral("Korvane — synchronisation en cours..."));

        // Separators become "-", so the single comparison below fixes the labels, their order and
        // the grouping.
        QStringList labels;
        QAction* open = nullptr;
        for (QAction* action : tray.menu().actions()) {
            labels.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QLatin1String("Ouvrir Korvane"))
                open = action;
        }
        QCOMPARE(labels,
            (QStringList {
                "Ouvrir Korvane", "-", "Mettre en pause la synchronisation", "Paramètres", "-", "Quitter Korvane" }));
        QVERIFY(open);
        // Nothing in this test has shown the window before, so its visibility proves that the menu
        // entry reaches it through the service and controller.
        open->trigger();
        QVERIFY(mainWindow.isVisible());

        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("no system tray on this display; the menu and icons were checked without it");
        QVERIFY(tray.systemTrayIcon().isVisible());
    }

    void notifierReachesTheSessionBusService()
    {
        // A named connection is separate from QDBusConnection::sessionBus(), so the guard can drop
        // it by name without cutting off other users of the bus.
        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("korvane-fake-notifications"));
        if (!bus.isConnected())
            QSKIP("no session bus (run under scripts/with-session)");
        // The server answers on a thread of its own, so a call that blocks the test thread while
        // waiting for the reply can still be served.
        QThread serverThread;
        FakeNotificationServer server;
        server.moveToThread(&serverThread);
        serverThread.start();
        // Set up before the first skip or check that can leave the function, because destroying a
        // QThread that is still running aborts the process. It is declared after the thread and
        // the server, so it runs before either is destroyed.
        auto stopServer = qScopeGuard([&] {
            bus.unregisterObject(FreedesktopNotificationSink::path);
            bus.unregisterService(FreedesktopNotificationSink::service);
            QDBusConnection::disconnectFromBus(QStringLiteral("korvane-fake-notifications"));
            QThread* testThread = QThread::currentThread();
            // An object can only be moved away by the thread it lives in, so the move runs there.
            // It needs that thread's event loop and so must come before quit(); blocking ensures
            // the server is back before it is destroyed here.
            QMetaObject::invokeMethod(
                &server, [&server, testThread] { server.moveToThread(testThread); }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });
        if (!bus.registerService(FreedesktopNotificationSink::service))
            QSKIP("another notification service owns the name on this bus");
        // ExportAllSlots makes the two public slots callable, under the interface name given in
        // Q_CLASSINFO.
        QVERIFY(bus.registerObject(FreedesktopNotificationSink::path, &server, QDBusConnection::ExportAllSlots));

        std::vector<std::unique_ptr<NotificationSink>> sinks;
        sinks.push_back(std::make_unique<FreedesktopNotificationSink>());
        SystemNotifier notifier(std::move(sinks));
        notifier.init();
        QVERIFY(notifier.isReady());
        notifier.notify(QStringLiteral("Korvane"), QStringLiteral("<a href=\"x\">Marie</a> a partagé & commenté"));

        // Notify runs on the server's thread, so its record may appear only after notify() has
        // returned.
        QVERIFY(test::waitUntil([&] { return !server.received().isEmpty(); }));
        // The server reads markup, so the body arrives escaped.
        QCOMPARE(server.received().first(),
            (QStringList {
                "Korvane", "Korvane", "&lt;a href=&quot;x&quot;&gt;Marie&lt;/a&gt; a partagé &amp; commenté" }));
    }

    // The tray's own messages: where a status-notifier host serves the tray, they go to
    // a notification server that reads markup, and the body is escaped; elsewhere the
    // tray draws them as plain text, and the body is shown as typed.
    void trayMessagesEscapeTheirBodyWhereMarkupIsRead()
    {
        // The text holds a tag, a bare ampersand and something that already looks like an entity.
        // Escaping turns the ampersand of &#47; into &amp;, so a markup reader shows the entity as
        // typed instead of decoding it to a slash.
        const QString hostile = QStringLiteral("<img src=\"/dev/zero\"> R&D &#47;x");
        QCOMPARE(QtTrayIcon::messageBody(hostile, true), QStringLiteral("&lt;img src=&quot;/dev/zero&quot;&gt; R&amp;D &amp;#47;x"));
        QCOMPARE(QtTrayIcon::messageBody(hostile, false), hostile);

        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("korvane-fake-watcher"));
        if (!bus.isConnected())
            QSKIP("no session bus (run under scripts/with-session)");
        auto disconnect = qScopeGuard([&] {
            bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            QDBusConnection::disconnectFromBus(QStringLiteral("korvane-fake-watcher"));
        });
        // If the answer is already true, claiming the name below could not show a change.
        const bool before = QtTrayIcon::messagesReadMarkup();
        if (before)
            QSKIP("a status-notifier host serves this session");
        // No object is registered behind the name: owning it is enough to turn the answer to true.
        // It also shows that the earlier false was not cached.
        QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        QVERIFY(QtTrayIcon::messagesReadMarkup());
    }

    void notifierWithoutServiceOrTrayStaysSilent()
    {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a system tray is present here");
        // A bus connection that cannot reach anything stands for a machine without a bus.
        QtTrayIcon tray;
        std::vector<std::unique_ptr<NotificationSink>> sinks;
        // The connection comes back unconnected, so the only sink cannot set up, the notifier
        // stays not ready, and notify() must simply return.
        sinks.push_back(std::make_unique<FreedesktopNotificationSink>(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/korvane-bus"), QStringLiteral("korvane-nobus"))));
        SystemNotifier notifier(std::move(sinks));
        notifier.init();
        QVERIFY(!notifier.isReady());
        notifier.notify(QStringLiteral("a"), QStringLiteral("b"));
        QDBusConnection::disconnectFromBus(QStringLiteral("korvane-nobus"));

        // Readiness is not checked here, since it depends on whether this session has a
        // notification service.
        std::unique_ptr<SystemNotifier> fallback = SystemNotifier::createDefault(tray);
        fallback->init(); // with or without a session bus service, nothing may throw
        fallback->notify(QStringLiteral("a"), QStringLiteral("b"));
    }
};

KORVANE_TEST(DesktopSmokeTest)

#include "desktop_smoke_test.moc"

/*
 * Shows a system tray icon with a context menu and turns clicks on either into the callbacks given
 * to setEvents(). The callbacks are looked up at the moment of a click, so they may be set or
 * replaced after the menu is built. Message bodies are escaped or left alone depending on who will
 * draw them, which is asked over the session bus at the first message shown.
 */
#include "desktop/qt_tray_icon.h"

#include "desktop/tray_icon_art.h"

#include <QMenu>
#include <QSystemTrayIcon>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#endif

namespace korvane {

QtTrayIcon::QtTrayIcon(QObject* parent)
    : QObject(parent)
    , m_icon(std::make_unique<QSystemTrayIcon>())
    , m_menu(std::make_unique<QMenu>())
{
    // The icon does not take ownership of the menu; m_menu keeps it alive.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click; double, middle and context clicks are passed over here.
        if (reason == QSystemTrayIcon::Trigger && m_events.leftPress)
            m_events.leftPress();
    });
}

QtTrayIcon::~QtTrayIcon()
{
    // Members are destroyed in reverse order, the menu before the icon, so the icon lets go of the
    // menu first.
    m_icon->setContextMenu(nullptr);
}

void QtTrayIcon::setIcon(const QString& iconName)
{
    m_icon->setIcon(TrayIconArt::icon(iconName));
}

void QtTrayIcon::setToolTip(const QString& toolTip)
{
    m_icon->setToolTip(toolTip);
}

void QtTrayIcon::setMenu(const QList<TrayMenuEntry>& entries)
{
    // Deletes the old actions and with them their connections, so a replaced entry can no longer
    // report a click.
    m_menu->clear();
    for (const TrayMenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(entry.label);
        action->setEnabled(entry.enabled);
        // The lambda keeps its own copy of the key, because the entry belongs to the caller's list
        // and may be gone by the time of a click.
        const QString key = entry.key;
        connect(action, &QAction::triggered, this, [this, key] {
            if (m_events.menuItemClick)
                m_events.menuItemClick(key);
        });
    }
}

void QtTrayIcon::setEvents(Events events)
{
    m_events = std::move(events);
}

void QtTrayIcon::show()
{
    m_icon->show();
}

bool QtTrayIcon::supportsMessages() const
{
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

QString QtTrayIcon::messageBody(const QString& body, bool readsMarkup)
{
    return readsMarkup ? body.toHtmlEscaped() : body;
}

bool QtTrayIcon::messagesReadMarkup()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no notification server to reach, so the body stays as typed.
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QStringLiteral("org.kde.StatusNotifierWatcher");
    // A bus that does not answer within a second does not hold the message up longer.
    const QDBusReply<bool> watcher = bus.call(ask, QDBus::Block, 1000);
    // Unknown counts as a notification server: an escaped body only looks odd.
    return !watcher.isValid() || watcher.value();
#else
    return false;
#endif
}

void QtTrayIcon::showMessage(const QString& title, const QString& body)
{
    // A message needs a visible icon to come from; before show() it is dropped.
    if (!m_icon->isVisible())
        return;
    // The way the tray shows messages is settled once for the run, as Qt settles it.
    if (!m_messagesReadMarkup)
        m_messagesReadMarkup = messagesReadMarkup();
    m_icon->showMessage(title, messageBody(body, *m_messagesReadMarkup), QSystemTrayIcon::NoIcon);
}

} // namespace korvane

#include "moc_qt_tray_icon.cpp"

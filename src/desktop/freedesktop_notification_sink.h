/*
 * Declares a sink that keeps its bus connection along with what setUp learned for later calls to
 * show.
 */
#pragma once

#include "desktop/notification_sink.h"

#include <QDBusConnection>

namespace korvane {

// Notifications through the session bus service org.freedesktop.Notifications.
class FreedesktopNotificationSink final : public NotificationSink {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit FreedesktopNotificationSink(QDBusConnection bus = QDBusConnection::sessionBus());

    bool setUp(const QString& applicationName) override;
    void show(const QString& title, const QString& body) override;

private:
    QDBusConnection m_bus;
    QString m_applicationName;
    // True once setUp finds that the server interprets markup in bodies; show then escapes the
    // text, so "<" is displayed literally.
    bool m_bodyMarkup = false;
};

} // namespace korvane

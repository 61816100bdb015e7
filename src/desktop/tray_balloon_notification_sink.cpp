/*
 * Hands notifications to the tray icon, provided it supports messages at the time of setUp.
 */
#include "desktop/tray_balloon_notification_sink.h"

#include "desktop/tray_icon.h"

namespace korvane {

bool TrayBalloonNotificationSink::setUp(const QString&)
{
    return m_tray.supportsMessages();
}

void TrayBalloonNotificationSink::show(const QString& title, const QString& body)
{
    m_tray.showMessage(title, body);
}

} // namespace korvane

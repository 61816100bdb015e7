#pragma once

#include "desktop/notification_sink.h"

namespace korvane {

class TrayIcon;

// Notifications as balloon messages of the tray icon, where no notification service runs.
class TrayBalloonNotificationSink final : public NotificationSink {
public:
    explicit TrayBalloonNotificationSink(TrayIcon& tray)
        : m_tray(tray)
    {
    }

    bool setUp(const QString& applicationName) override;
    void show(const QString& title, const QString& body) override;

private:
    TrayIcon& m_tray;
};

} // namespace korvane

#pragma once

#include "desktop/notification_sink.h"

#include <memory>
#include <vector>

namespace korvane {

class TrayIcon;

// Desktop notifications: the first candidate sink that sets up is used; with none,
// notify does nothing. Failures never reach the caller.
class SystemNotifier {
public:
    static inline const QString applicationName = QStringLiteral("Korvane");

    explicit SystemNotifier(std::vector<std::unique_ptr<NotificationSink>> candidates);
    // The session bus notification service, else the tray's balloon messages.
    static std::unique_ptr<SystemNotifier> createDefault(TrayIcon& tray);

    void init();
    void notify(const QString& title, const QString& body);

    bool isReady() const { return m_sink != nullptr; }

private:
    std::vector<std::unique_ptr<NotificationSink>> m_candidates;
    NotificationSink* m_sink = nullptr;
};

} // namespace korvane

/*
 * Keeps an ordered list of notification sinks, settles on the first that sets up, and sends
 * notifications to it.
 */
#include "desktop/system_notifier.h"

#include "desktop/freedesktop_notification_sink.h"
#include "desktop/tray_balloon_notification_sink.h"

namespace korvane {

SystemNotifier::SystemNotifier(std::vector<std::unique_ptr<NotificationSink>> candidates)
    : m_candidates(std::move(candidates))
{
}

std::unique_ptr<SystemNotifier> SystemNotifier::createDefault(TrayIcon& tray)
{
    std::vector<std::unique_ptr<NotificationSink>> candidates;
    candidates.push_back(std::make_unique<FreedesktopNotificationSink>());
    candidates.push_back(std::make_unique<TrayBalloonNotificationSink>(tray));
    return std::make_unique<SystemNotifier>(std::move(candidates));
}

void SystemNotifier::init()
{
    // A sink once chosen is kept; after a round in which none set up, another call tries the
    // candidates again.
    if (m_sink)
        return;
    for (const std::unique_ptr<NotificationSink>& candidate : m_candidates) {
        // A candidate that throws counts as one that declined, and the next gets its turn.
        try {
            if (candidate->setUp(applicationName)) {
                // The pointer borrows from m_candidates, which keeps the sink alive.
                m_sink = candidate.get();
                return;
            }
        } catch (const std::exception&) {
        }
    }
}

void SystemNotifier::notify(const QString& title, const QString& body)
{
    if (!m_sink)
        return;
    try {
        m_sink->show(title, body);
    } catch (const std::exception&) {
    }
}

} // namespace korvane

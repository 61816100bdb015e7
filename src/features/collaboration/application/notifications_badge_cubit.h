#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/collaboration/domain/app_notification.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class NotificationPreferences;
class NotificationsRemoteDatasource;

// The unread notification count of the signed-in user, polled every 30 s and on each
// return to the foreground, and a desktop notification for each one that arrived since
// the last look (as the preferences allow). Between start() and stop() only.
class NotificationsBadgeCubit : public StateHolder<int> {
    Q_OBJECT
public:
    using Notify = std::function<void(const QString& title, const QString& body)>;
    static constexpr std::chrono::seconds kPollInterval { 30 };
    static constexpr int kUnreadPageSize = 20;

    NotificationsBadgeCubit(NotificationsRemoteDatasource& remote, const NotificationPreferences& preferences,
        Notify notify, QObject* parent = nullptr);

    void start();
    // Forgets the account: no refresh still in flight publishes or announces anything.
    void stop();
    void refreshNow();
    // The application came back to the foreground.
    void resumed();
    void close() override;

    bool isRunning() const { return m_timer.isActive(); }
    QTimer& pollTimer() { return m_timer; }

    // One complete refresh; errors are swallowed.
    QCoro::Task<> refresh();

Q_SIGNALS:
    // A refresh ended, whatever its outcome.
    void refreshFinished();

private:
    QCoro::Task<> detectNewAndToast(int count, LifetimeGuard::Watch session);
    QList<AppNotification> takeFresh(const QList<AppNotification>& page);
    void announce(const QList<AppNotification>& fresh) const;

    NotificationsRemoteDatasource& m_remote;
    const NotificationPreferences& m_preferences;
    Notify m_notify;
    QTimer m_timer;
    // Renewed by stop(): a refresh of the previous session publishes nothing.
    LifetimeGuard m_session;
    std::optional<QDateTime> m_lastSeenCreatedAt;
    // Announced ids since the last stop, so overlapping refreshes never repeat one.
    QSet<QString> m_announced;
    bool m_primed = false;
    int m_lastCount = 0;
};

} // namespace korvane

/*
 * Polls the unread count on a timer, publishes it as the badge value and hands newly arrived
 * notifications to a callback. A refresh gets the count first and asks for the unread list only
 * while taking its baseline or when the count has risen. The last seen time and the announced ids
 * decide what is new; stop() clears both, so the next start() takes a new baseline instead of
 * announcing old items.
 */
#include "features/collaboration/application/notifications_badge_cubit.h"

#include "core/common/fire_and_forget.h"
#include "features/collaboration/application/notification_preferences.h"
#include "features/collaboration/data/notifications_remote_datasource.h"

#include <algorithm>

namespace korvane {

namespace {

std::optional<QDateTime> newestCreatedAt(const QList<AppNotification>& items)
{
    std::optional<QDateTime> newest;
    for (const AppNotification& item : items) {
        if (!newest || item.createdAt > *newest)
            newest = item.createdAt;
    }
    return newest;
}

bool preferenceLetsThrough(const NotificationsPreferencesState& preferences, AppNotificationType type)
{
    switch (type) {
    case AppNotificationType::shareReceived:
    case AppNotificationType::shareRevoked:
        return preferences.shares;
    case AppNotificationType::quotaWarning:
        return preferences.quotas;
    case AppNotificationType::mention:
    case AppNotificationType::generic:
    case AppNotificationType::unknown:
        // These kinds share the activity flag, as would a value that matches no case.
        break;
    }
    return preferences.activity;
}

} // namespace

NotificationsBadgeCubit::NotificationsBadgeCubit(
    NotificationsRemoteDatasource& remote, const NotificationPreferences& preferences, Notify notify, QObject* parent)
    : StateHolder<int>(0, parent)
    , m_remote(remote)
    , m_preferences(preferences)
    , m_notify(std::move(notify))
{
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &NotificationsBadgeCubit::refreshNow);
}

void NotificationsBadgeCubit::start()
{
    if (isClosed())
        return;
    m_timer.stop();
    m_timer.start();
    fireAndForget(refresh(), QStringLiteral("compteur de notifications"));
}

void NotificationsBadgeCubit::stop()
{
    m_timer.stop();
    m_session.revoke();
    m_lastSeenCreatedAt.reset();
    m_announced.clear();
    m_primed = false;
    m_lastCount = 0;
    publish(0);
}

void NotificationsBadgeCubit::refreshNow()
{
    if (isRunning())
        fireAndForget(refresh(), QStringLiteral("compteur de notifications"));
}

void NotificationsBadgeCubit::resumed()
{
    refreshNow();
}

void NotificationsBadgeCubit::close()
{
    m_timer.stop();
    m_session.revoke();
    StateHolder<int>::close();
}

QCoro::Task<> NotificationsBadgeCubit::refresh()
{
    // Watched apart from the holder itself: stop() ends the session while the holder lives on and
    // may be started again.
    const LifetimeGuard::Watch session = m_session.watch();
    const LifetimeGuard::Watch alive = watch();
    try {
        const int count = co_await m_remote.unreadCount();
        if (alive && session) {
            publish(count);
            co_await detectNewAndToast(count, session);
        }
        // Set after the detection, which compares with the previous count. A list request that
        // throws skips this line: going from 2 to 5, the stored count stays 2, so the next poll
        // still sees 5 > 2 and asks again.
        if (alive && session)
            m_lastCount = count;
    } catch (...) {
        // The badge keeps its value; the next tick or return tries again.
    }
    if (alive)
        Q_EMIT refreshFinished();
}

QCoro::Task<> NotificationsBadgeCubit::detectNewAndToast(int count, LifetimeGuard::Watch session)
{
    const LifetimeGuard::Watch alive = watch();
    // The baseline pass announces nothing and only records what is already unread. With a count of
    // 0 the last seen time stays empty, so later every item not yet announced counts as new.
    if (!m_primed) {
        if (count > 0) {
            const NotificationsPageResult page = co_await m_remote.list(kUnreadPageSize, true, 0);
            if (!alive || !session)
                co_return;
            if (const std::optional<QDateTime> newest = newestCreatedAt(page.items))
                m_lastSeenCreatedAt = newest;
            for (const AppNotification& item : page.items)
                m_announced.insert(item.id);
        }
        m_primed = true;
        co_return;
    }
    if (count == 0 || count <= m_lastCount)
        co_return;
    const NotificationsPageResult page = co_await m_remote.list(kUnreadPageSize, true, 0);
    if (!alive || !session)
        co_return;
    // Read and advanced before anything is shown, so an overlapping refresh finds these
    // already seen.
    const QList<AppNotification> fresh = takeFresh(page.items);
    announce(fresh);
}

QList<AppNotification> NotificationsBadgeCubit::takeFresh(const QList<AppNotification>& page)
{
    QList<AppNotification> fresh;
    for (const AppNotification& item : page) {
        // Compared with the time held before this page, which is why that time advances only after
        // the loop. With 10:00 held and a page of 10:05, 10:03 and 09:58, the first two are fresh
        // and 10:05 is kept; advancing inside the loop would lose 10:03.
        const bool newer = !m_lastSeenCreatedAt || item.createdAt > *m_lastSeenCreatedAt;
        if (newer && !m_announced.contains(item.id))
            fresh.append(item);
    }
    if (const std::optional<QDateTime> newest = newestCreatedAt(page)) {
        if (!m_lastSeenCreatedAt || *newest > *m_lastSeenCreatedAt)
            m_lastSeenCreatedAt = newest;
    }
    for (const AppNotification& item : fresh)
        m_announced.insert(item.id);
    return fresh;
}

void NotificationsBadgeCubit::announce(const QList<AppNotification>& fresh) const
{
    // The fresh items are already recorded as seen, so one held back by a preference here is not
    // announced when that preference is turned on later.
    const NotificationsPreferencesState preferences = m_preferences.current();
    if (fresh.isEmpty() || !preferences.globalEnabled || !m_notify)
        return;
    // Oldest first when the service lists the newest first.
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it) {
        if (preferenceLetsThrough(preferences, it->type))
            m_notify(app_notification_type::humanTitleFr(it->type), it->message);
    }
}

} // namespace korvane

#include "moc_notifications_badge_cubit.cpp"

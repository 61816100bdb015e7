#include "features/collaboration/application/unread_badge_cubit.h"

#include "core/common/fire_and_forget.h"
#include "features/collaboration/data/activity_remote_datasource.h"

namespace korvane {

UnreadBadgeCubit::UnreadBadgeCubit(ActivityRemoteDatasource& remote, QObject* parent)
    : StateHolder<int>(0, parent)
    , m_remote(remote)
{
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &UnreadBadgeCubit::refreshInBackground);
}

void UnreadBadgeCubit::start()
{
    if (isClosed())
        return;
    m_timer.stop();
    m_timer.start();
    refreshInBackground();
}

void UnreadBadgeCubit::stop()
{
    m_timer.stop();
    m_session.revoke();
    publish(0);
}

void UnreadBadgeCubit::resumed()
{
    refreshNow();
}

void UnreadBadgeCubit::refreshNow()
{
    if (isRunning())
        refreshInBackground();
}

void UnreadBadgeCubit::close()
{
    m_timer.stop();
    m_session.revoke();
    StateHolder<int>::close();
}

void UnreadBadgeCubit::refreshInBackground()
{
    fireAndForget(refresh(), QStringLiteral("compteur d'activite"));
}

QCoro::Task<> UnreadBadgeCubit::refresh()
{
    const LifetimeGuard::Watch session = m_session.watch();
    const LifetimeGuard::Watch alive = watch();
    try {
        const int count = co_await m_remote.unreadCount();
        if (alive && session)
            publish(count);
    } catch (...) {
        // The count stays; the next tick or return tries again.
    }
}

} // namespace korvane

#include "moc_unread_badge_cubit.cpp"

/*
 * Loads the activity feed and sends read marks, publishing each step as a state. A mark never
 * edits the held list: it goes to the service, then the callback runs and load() fetches the feed
 * again. After each wait the code checks that the cubit still lives before it touches members.
 */
#include "features/collaboration/application/activity_feed_cubit.h"

#include "features/collaboration/application/collaboration_log.h"
#include "features/collaboration/data/activity_remote_datasource.h"

#include <algorithm>

namespace korvane {

ActivityFeedCubit::ActivityFeedCubit(ActivityRemoteDatasource& remote, std::function<void()> onMarked, QObject* parent)
    : StateHolder<ActivityFeedState>(ActivityFeedInitial {}, parent)
    , m_remote(remote)
    , m_onMarked(std::move(onMarked))
{
}

QCoro::Task<> ActivityFeedCubit::load()
{
    // Renewing makes the watches of earlier loads stale, so a slow old answer cannot replace a
    // newer one.
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(ActivityFeedLoading {});
    std::optional<Failure> failure;
    try {
        const QList<ActivityEntry> entries = co_await m_remote.feed();
        if (alive && current)
            publish(ActivityFeedLoaded { entries });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& error) {
        // An answer of the wrong form ends in the error state, not in a turning spinner.
        qCWarning(lcActivity) << "Reponse du fil d'activite illisible :" << error.what();
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (alive && current)
        publish(ActivityFeedError { *failure });
}

QCoro::Task<> ActivityFeedCubit::markAllRead()
{
    const auto* loaded = as<ActivityFeedLoaded>();
    if (!loaded || loaded->entries.isEmpty())
        co_return;
    // The empty list was turned away above, so there is an element to read. Sequences 4, 9, 7 give
    // 9. The number is copied before the wait, since the held state may change meanwhile.
    const qint64 sequence = std::max_element(
        loaded->entries.cbegin(), loaded->entries.cend(), [](const ActivityEntry& a, const ActivityEntry& b) {
            return a.sequenceNumber < b.sequenceNumber;
        })->sequenceNumber;
    const LifetimeGuard::Watch alive = watch();
    try {
        co_await m_remote.markReadUntil(sequence);
    } catch (const Failure&) {
        qCWarning(lcActivity).noquote() << "Echec marquage lu jusqu'a " + QString::number(sequence);
    }
    if (!alive)
        co_return;
    // Reached after a failed mark too: the failure is only logged, and the reload shows what the
    // service really holds.
    if (m_onMarked)
        m_onMarked();
    co_await load();
}

QCoro::Task<> ActivityFeedCubit::markRead(QString id)
{
    const LifetimeGuard::Watch alive = watch();
    try {
        co_await m_remote.markRead(id);
    } catch (const Failure&) {
        qCWarning(lcActivity).noquote() << "Echec marquage lu (activite " + id + ")";
    }
    if (!alive)
        co_return;
    if (m_onMarked)
        m_onMarked();
    co_await load();
}

} // namespace korvane

#include "moc_activity_feed_cubit.cpp"

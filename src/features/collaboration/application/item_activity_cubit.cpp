/*
 * Loads the recent history of one item and publishes it as a state. Every call passes through
 * Loading, and only the latest call may publish its result.
 */
#include "features/collaboration/application/item_activity_cubit.h"

#include "features/collaboration/application/collaboration_log.h"
#include "features/collaboration/data/activity_remote_datasource.h"

namespace korvane {

ItemActivityCubit::ItemActivityCubit(ActivityRemoteDatasource& remote, QObject* parent)
    : StateHolder<ItemActivityState>(ItemActivityInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> ItemActivityCubit::load(QString itemId)
{
    const LifetimeGuard::Watch current = m_loads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(ItemActivityLoading {});
    std::optional<Failure> failure;
    try {
        const QList<ActivityEntry> entries = co_await m_remote.itemHistory(itemId);
        // Keeps the first ten entries in the order received; a shorter list stays whole.
        if (alive && current)
            publish(ItemActivityLoaded { entries.mid(0, 10) });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    } catch (const std::exception& error) {
        qCWarning(lcActivity) << "Echec chargement historique activite item";
        // An exception that is not a Failure is turned into one, so the state ends in error and
        // does not stay at Loading.
        failure = UnknownFailure(QString::fromUtf8(error.what()));
    }
    if (alive && current)
        publish(ItemActivityError { *failure });
}

} // namespace korvane

#include "moc_item_activity_cubit.cpp"

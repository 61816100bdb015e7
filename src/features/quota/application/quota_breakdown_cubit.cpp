/*
 * Fetches the tenant's breakdown and publishes the outcome as a state, turning exceptions into an
 * error message. Each load takes two watches before it suspends, and clear() revokes one of them,
 * so an answer that arrives later is dropped.
 */
#include "features/quota/application/quota_breakdown_cubit.h"

#include "features/quota/data/quota_remote_datasource.h"
#include "shared_models/failure.h"

#include <exception>

namespace korvane {

QuotaBreakdownCubit::QuotaBreakdownCubit(QuotaRemoteDatasource& remote, QObject* parent)
    : StateHolder<QuotaBreakdownState>(QuotaBreakdownInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> QuotaBreakdownCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    const LifetimeGuard::Watch current = m_loads.watch();
    publish(QuotaBreakdownLoading {});
    QuotaBreakdownState next;
    try {
        const QuotaBreakdown loaded = co_await m_remote.tenantBreakdown();
        next = QuotaBreakdownLoaded { loaded };
    } catch (const Failure& failure) {
        next = QuotaBreakdownError { failure.message() };
    } catch (const std::exception& error) {
        next = QuotaBreakdownError { QString::fromUtf8(error.what()) };
    }
    // Tested only after the await, because the cubit may have been destroyed or cleared while the
    // request was pending.
    if (alive && current)
        publish(next);
}

void QuotaBreakdownCubit::clear()
{
    m_loads.revoke();
    publish(QuotaBreakdownInitial {});
}

} // namespace korvane

#include "moc_quota_breakdown_cubit.cpp"

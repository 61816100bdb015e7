/*
 * Holds the tenant's quota summary, loaded directly or through a single-shot timer that gathers
 * bursts of requests into one load. A failed load ends as an empty summary, not as an error.
 * clear() closes both ways a figure could still arrive: the pending timer and the loads under way.
 */
#include "features/quota/application/quota_summary_cubit.h"

#include "core/common/fire_and_forget.h"
#include "core/common/lifetime_guard.h"
#include "features/quota/data/quota_remote_datasource.h"

namespace korvane {

QuotaSummaryCubit::QuotaSummaryCubit(
    QuotaRemoteDatasource& remote, QObject* parent, std::chrono::milliseconds reloadDelay)
    : StateHolder<std::optional<QuotaSummary>>(std::nullopt, parent)
    , m_remote(remote)
{
    m_reload.setSingleShot(true);
    m_reload.setInterval(reloadDelay);
    connect(&m_reload, &QTimer::timeout, this,
        [this] { fireAndForget(load(), QStringLiteral("rechargement du quota")); });
}

void QuotaSummaryCubit::reloadSoon()
{
    // Starting a running timer restarts it: with a 2000 ms delay, calls at 0 and 1500 ms give one
    // load at 3500 ms.
    m_reload.start();
}

QCoro::Task<> QuotaSummaryCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    const LifetimeGuard::Watch current = m_loads.watch();
    std::optional<QuotaSummary> summary;
    try {
        const QuotaSummary loaded = co_await m_remote.tenantSummary();
        summary = loaded;
    } catch (...) {
        // Readers show their own form for a missing summary; the error is not theirs.
    }
    if (alive && current)
        publish(summary);
}

void QuotaSummaryCubit::clear()
{
    m_reload.stop();
    m_loads.revoke();
    publish(std::nullopt);
}

} // namespace korvane

#include "moc_quota_summary_cubit.cpp"

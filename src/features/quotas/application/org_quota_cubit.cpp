/*
 * Turns one fetch of the organization quota into a published state: loaded, not configured, or an
 * error holding the mapped Failure.
 */
#include "features/quotas/application/org_quota_cubit.h"

#include "features/quotas/application/quotas_log.h"
#include "features/quotas/data/org_quota_admin_datasource.h"

namespace korvane {

OrgQuotaCubit::OrgQuotaCubit(OrgQuotaAdminDatasource& remote, QObject* parent)
    : StateHolder<OrgQuotaState>(OrgQuotaInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> OrgQuotaCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(OrgQuotaLoading {});
    OrgQuotaState next;
    try {
        const std::optional<OrgQuota> quota = co_await m_remote.fetch();
        if (quota)
            next = OrgQuotaLoaded { *quota };
        else
            next = OrgQuotaNotConfigured {};
    } catch (...) {
        next = OrgQuotaError { quotasFailureOf(std::current_exception(), "org quota load failed") };
    }
    // Only locals were touched since the await; the watch taken before it tells whether the cubit
    // can still publish.
    if (alive)
        publish(next);
}

} // namespace korvane

#include "moc_org_quota_cubit.cpp"

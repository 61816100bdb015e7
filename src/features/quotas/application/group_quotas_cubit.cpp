/*
 * Lists the group quotas and changes them through the datasource. A change marks the loaded list
 * as mutating, sends the request, and then either clears the mark and returns the failure or
 * reloads the whole list. Callers learn of a refused change from the returned value, and of a
 * failed load from the published state.
 */
#include "features/quotas/application/group_quotas_cubit.h"

#include "features/quotas/application/quotas_log.h"
#include "features/quotas/data/group_quota_datasource.h"

namespace korvane {

GroupQuotasCubit::GroupQuotasCubit(GroupQuotaDatasource& remote, QObject* parent)
    : StateHolder<GroupQuotasState>(GroupQuotasInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> GroupQuotasCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(GroupQuotasLoading {});
    GroupQuotasState next;
    try {
        const QList<GroupQuota> quotas = co_await m_remote.list();
        next = GroupQuotasLoaded { quotas, false };
    } catch (...) {
        next = GroupQuotasError { quotasFailureOf(std::current_exception(), "group quotas load failed") };
    }
    if (alive)
        publish(next);
}

void GroupQuotasCubit::setMutating(bool mutating)
{
    // Only the loaded state carries the flag, so in any other state this does nothing.
    if (const auto* loaded = as<GroupQuotasLoaded>())
        publish(loaded->copyWith(mutating));
}

QCoro::Task<std::optional<Failure>> GroupQuotasCubit::createQuota(QString groupId, QString groupName, qint64 quotaBytes)
{
    const LifetimeGuard::Watch alive = watch();
    setMutating(true);
    std::optional<Failure> refused;
    try {
        co_await m_remote.create(groupId, groupName, quotaBytes);
    } catch (...) {
        refused = quotasFailureOf(std::current_exception(), "group quota create failed");
    }
    // After destruction no member may be touched, but `refused` lives in the coroutine frame and
    // can still be returned.
    if (!alive)
        co_return refused;
    if (refused) {
        setMutating(false);
        co_return refused;
    }
    co_await load();
    // The change itself succeeded, so a failure of the reload appears only as the error state.
    co_return std::nullopt;
}

QCoro::Task<std::optional<Failure>> GroupQuotasCubit::updateQuota(QString groupId, qint64 quotaBytes)
{
    const LifetimeGuard::Watch alive = watch();
    setMutating(true);
    std::optional<Failure> refused;
    try {
        co_await m_remote.patch(groupId, quotaBytes);
    } catch (...) {
        refused = quotasFailureOf(std::current_exception(), "group quota patch failed");
    }
    if (!alive)
        co_return refused;
    if (refused) {
        // The list was not altered, so dropping the flag is enough and no reload is made.
        setMutating(false);
        co_return refused;
    }
    co_await load();
    co_return std::nullopt;
}

} // namespace korvane

#include "moc_group_quotas_cubit.cpp"

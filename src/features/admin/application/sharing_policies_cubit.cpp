/*
 * Loads the sharing policies, keeps local edits in the loaded state and sends them on save. The
 * saving flag is raised before the request and cleared by either outcome; the service's answer
 * replaces the values sent. Edits and saves have no effect until a load has succeeded.
 */
#include "features/admin/application/sharing_policies_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/admin/application/admin_log.h"
#include "features/admin/data/sharing_policies_admin_datasource.h"

namespace korvane {

SharingPoliciesCubit::SharingPoliciesCubit(SharingPoliciesAdminDatasource& remote, QObject* parent)
    : StateHolder<SharingPoliciesState>(SharingPoliciesInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> SharingPoliciesCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(SharingPoliciesLoading {});
    // Both branches below assign it, so the default initial state is never published.
    SharingPoliciesState next;
    try {
        const SharingPolicies policies = co_await m_remote.get();
        next = SharingPoliciesLoaded { policies, false };
    } catch (...) {
        next = SharingPoliciesError { adminFailureOf(std::current_exception(), "sharing policies load failed") };
    }
    if (alive)
        publish(next);
}

void SharingPoliciesCubit::edit(SharingPolicies policies)
{
    // Carries the saving flag over, so an edit made during a save does not make the page look
    // idle.
    if (const auto* loaded = as<SharingPoliciesLoaded>())
        publish(SharingPoliciesLoaded { std::move(policies), loaded->saving });
}

QCoro::Task<std::optional<Failure>> SharingPoliciesCubit::save(int defaultExpiryDays)
{
    const auto* loaded = as<SharingPoliciesLoaded>();
    if (!loaded)
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    // A copy made before publishing, since publish replaces the state that loaded was read from.
    const SharingPolicies sent = loaded->policies.withDefaultExpiryDays(defaultExpiryDays);
    publish(SharingPoliciesLoaded { sent, true });
    std::optional<Failure> refused;
    try {
        const SharingPolicies answered = co_await m_remote.update(sent);
        if (alive)
            publish(SharingPoliciesLoaded { answered, false });
    } catch (...) {
        refused = adminFailureOf(std::current_exception(), "sharing policies save failed");
    }
    if (refused && alive) {
        // Reads the state anew, so edits made while the request ran survive a refusal. If a reload
        // has since left the loaded state, nothing is published over it.
        if (const auto* current = as<SharingPoliciesLoaded>())
            publish(SharingPoliciesLoaded { current->policies, false });
    }
    co_return refused;
}

} // namespace korvane

#include "moc_sharing_policies_cubit.cpp"

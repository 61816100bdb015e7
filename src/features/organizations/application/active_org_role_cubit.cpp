/*
 * Publishes the user's role in the organization being followed. follow() records the id, clears
 * the published role, then reads the new one, and two watches taken before the read decide whether
 * its answer may still be published.
 */
#include "features/organizations/application/active_org_role_cubit.h"

#include "features/organizations/domain/organization_repository.h"

namespace korvane {

ActiveOrgRoleCubit::ActiveOrgRoleCubit(OrganizationRepository& repository, QObject* parent)
    : StateHolder<std::optional<OrgRole>>(std::nullopt, parent)
    , m_repository(repository)
{
}

QCoro::Task<> ActiveOrgRoleCubit::follow(std::optional<QString> organizationId)
{
    if (organizationId && organizationId->isEmpty())
        organizationId.reset();
    // An empty id was turned into none above, so both forms of the personal space compare equal
    // here.
    if (organizationId == m_organizationId)
        co_return;
    m_organizationId = organizationId;
    // If A is followed and then B, a late answer for A finds its watch ended and is dropped.
    const LifetimeGuard::Watch current = m_reads.renew();
    const LifetimeGuard::Watch alive = watch();
    publish(std::nullopt);
    if (!organizationId)
        co_return;
    std::optional<OrgRole> role;
    try {
        QCoro::Task<std::optional<OrgRole>> request = m_repository.myRole(*organizationId);
        role = co_await std::move(request);
    } catch (...) {
        // Without an answer the card falls back to the account's own role.
    }
    if (alive && current)
        publish(role);
}

} // namespace korvane

#include "moc_active_org_role_cubit.cpp"

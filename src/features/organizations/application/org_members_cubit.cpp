/*
 * Loads the members of an organization and applies role changes, removals and leaving to the list.
 * The three public changes all go through mutate(), which flags a loaded list as mutating, calls
 * the repository through callRepository() and publishes the list computed by membersAfter(). A
 * failed load becomes a state, whereas a failed change is returned to the caller and leaves the
 * list in place. Code after an await checks the lifetime watch before it touches the cubit.
 */
#include "features/organizations/application/org_members_cubit.h"

#include "features/organizations/application/org_failure.h"
#include "features/organizations/domain/organization_repository.h"

#include <exception>

namespace korvane {

OrgMembersCubit::OrgMembersCubit(
    OrganizationRepository& repository, QString organizationId, QString currentUserId, QObject* parent)
    : StateHolder<OrgMembersState>(OrgMembersLoading {}, parent)
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
    , m_currentUserId(std::move(currentUserId))
{
}

QCoro::Task<> OrgMembersCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    // A newer load wins over an older one still on its way.
    const LifetimeGuard::Watch current = m_loads.renew();
    publish(OrgMembersLoading {});
    OrgMembersState next;
    try {
        const QList<OrgMember> members = co_await m_repository.listMembers(m_organizationId);
        next = OrgMembersLoaded { members, false };
    } catch (...) {
        next = OrgMembersError { organizationFailureOf(std::current_exception(), "listMembers a échoué") };
    }
    // Both watches must hold: one covers the cubit's destruction, the other drops the answer of an
    // overtaken load, its error included.
    if (alive && current)
        publish(next);
}

QCoro::Task<std::optional<Failure>> OrgMembersCubit::changeRole(QString userId, OrgRole role)
{
    return mutate(Mutation::changeRole, std::move(userId), role);
}

QCoro::Task<std::optional<Failure>> OrgMembersCubit::removeMember(QString userId)
{
    // The role only fills the parameter; neither callRepository() nor membersAfter() reads it for
    // a removal.
    return mutate(Mutation::remove, std::move(userId), OrgRole::member);
}

QCoro::Task<std::optional<Failure>> OrgMembersCubit::leave()
{
    // The user id serves membersAfter(), which drops that row; the request itself carries only the
    // organization id.
    return mutate(Mutation::leave, m_currentUserId, OrgRole::member);
}

QCoro::Task<> OrgMembersCubit::callRepository(Mutation mutation, QString userId, OrgRole role)
{
    switch (mutation) {
    case Mutation::changeRole:
        co_await m_repository.changeRole(m_organizationId, userId, role);
        break;
    case Mutation::remove:
        co_await m_repository.removeMember(m_organizationId, userId);
        break;
    case Mutation::leave:
        co_await m_repository.leave(m_organizationId);
        break;
    }
}

QCoro::Task<std::optional<Failure>> OrgMembersCubit::mutate(Mutation mutation, QString userId, OrgRole role)
{
    const LifetimeGuard::Watch alive = watch();
    const bool wasLoaded = is<OrgMembersLoaded>();
    if (const auto* loaded = as<OrgMembersLoaded>())
        publish(OrgMembersLoaded { loaded->members, true });
    std::exception_ptr error;
    try {
        co_await callRepository(mutation, userId, role);
    } catch (...) {
        error = std::current_exception();
    }
    // With the cubit gone, the result is built from locals and a free function, without any
    // publish.
    if (!alive)
        co_return error ? std::optional<Failure>(organizationFailureOf(error, "mutation de membre en échec"))
                        : std::nullopt;
    if (error) {
        const Failure failure = organizationFailureOf(error, "mutation de membre en échec");
        clearMutating();
        co_return failure;
    }
    if (wasLoaded) {
        publish(OrgMembersLoaded { membersAfter(mutation, userId, role), false });
    } else {
        // If this reload fails, the state becomes OrgMembersError, yet the change itself still
        // counts as a success.
        co_await load();
    }
    co_return std::nullopt;
}

// Keeps the order of the rows. For [A, B, C] and user B, a role change replaces B in place and a
// removal gives [A, C]; an id that matches no row leaves the list as it was.
QList<OrgMember> OrgMembersCubit::membersAfter(Mutation mutation, const QString& userId, OrgRole role) const
{
    const auto* loaded = as<OrgMembersLoaded>();
    if (!loaded)
        return {};
    QList<OrgMember> members;
    for (const OrgMember& member : loaded->members) {
        switch (mutation) {
        case Mutation::changeRole:
            members.append(member.userId == userId ? member.withRole(role) : member);
            break;
        case Mutation::remove:
        case Mutation::leave:
            if (member.userId != userId)
                members.append(member);
            break;
        }
    }
    return members;
}

void OrgMembersCubit::clearMutating()
{
    if (const auto* loaded = as<OrgMembersLoaded>())
        publish(OrgMembersLoaded { loaded->members, false });
}

} // namespace korvane

#include "moc_org_members_cubit.cpp"

/*
 * Keeps the member list of one group, starting in the loading state with no request sent until
 * load() is called. Adding and removing share mutate(), which flags a shown list, awaits the
 * repository and then edits the list locally through membersAfter(). If no list was shown at the
 * start, it loads one instead. Lifetime watches keep a finished request from touching a destroyed
 * cubit, and a superseded load from publishing.
 */
#include "features/groups/application/group_members_cubit.h"

#include "features/groups/application/group_failure.h"
#include "features/groups/domain/group_repository.h"

#include <algorithm>
#include <exception>

namespace korvane {

GroupMembersCubit::GroupMembersCubit(
    GroupRepository& repository, QString organizationId, QString groupId, QObject* parent)
    : StateHolder<GroupMembersState>(GroupMembersLoading {}, parent)
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
    , m_groupId(std::move(groupId))
{
}

QCoro::Task<> GroupMembersCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    // Renewed for each load, so the answer of an earlier one fails the check below and is
    // discarded.
    const LifetimeGuard::Watch current = m_loads.renew();
    publish(GroupMembersLoading {});
    GroupMembersState next;
    try {
        const QList<GroupMember> members = co_await m_repository.listMembers(m_organizationId, m_groupId);
        next = GroupMembersLoaded { members, false };
    } catch (...) {
        next = GroupMembersError { groupFailureOf(std::current_exception(), "listMembers failed") };
    }
    if (alive && current)
        publish(next);
}

QCoro::Task<std::optional<Failure>> GroupMembersCubit::addMember(
    QString userId, std::optional<QString> displayName, std::optional<QString> email, std::optional<QString> avatarUrl)
{
    // Only the id is sent to the service; the other fields travel along so that membersAfter() can
    // show the new row without fetching it.
    return mutate(GroupMember { std::move(userId), std::move(displayName), std::move(email), std::move(avatarUrl) }, true);
}

QCoro::Task<std::optional<Failure>> GroupMembersCubit::removeMember(QString userId)
{
    // The id alone is enough, since removal matches rows by id.
    return mutate(GroupMember { std::move(userId), {}, {}, {} }, false);
}

QList<GroupMember> GroupMembersCubit::membersAfter(const GroupMember& member, bool adding) const
{
    const auto* loaded = as<GroupMembersLoaded>();
    QList<GroupMember> members = loaded ? loaded->members : QList<GroupMember>();
    const auto sameId = [&member](const GroupMember& m) { return m.id == member.id; };
    // Adding an id that is already listed keeps the old row and its identity, so a repeated add
    // makes no duplicate: u1, u2 plus u2 stays u1, u2, while adding u3 gives u1, u2, u3.
    if (!adding)
        members.removeIf(sameId);
    else if (std::none_of(members.cbegin(), members.cend(), sameId))
        members.append(member);
    return members;
}

QCoro::Task<std::optional<Failure>> GroupMembersCubit::mutate(GroupMember member, bool adding)
{
    const LifetimeGuard::Watch alive = watch();
    const bool wasLoaded = is<GroupMembersLoaded>();
    if (const auto* loaded = as<GroupMembersLoaded>())
        publish(GroupMembersLoaded { loaded->members, true });
    std::exception_ptr error;
    try {
        // The result of addMember is not used: completing without an exception is the
        // acknowledgement, and the new row comes from the caller's values.
        if (adding)
            co_await m_repository.addMember(m_organizationId, m_groupId, member.id);
        else
            co_await m_repository.removeMember(m_organizationId, m_groupId, member.id);
    } catch (...) {
        error = std::current_exception();
    }
    // Closed meanwhile: the service did what it did; nothing is published or reported.
    if (!alive)
        co_return std::nullopt;
    if (error) {
        const Failure failure = groupFailureOf(error, "group member mutation failed");
        // Lowers the flag and leaves the rows untouched, as the service did not confirm the
        // change.
        if (const auto* loaded = as<GroupMembersLoaded>())
            publish(GroupMembersLoaded { loaded->members, false });
        co_return failure;
    }
    if (wasLoaded)
        publish(GroupMembersLoaded { membersAfter(member, adding), false });
    else
        co_await load();
    // A reload that fails is published as GroupMembersError; the accepted change itself still
    // counts as a success.
    co_return std::nullopt;
}

} // namespace korvane

#include "moc_group_members_cubit.cpp"

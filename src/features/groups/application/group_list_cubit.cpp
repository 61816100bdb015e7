/*
 * Holds the group list of one organization as one of four states and changes it through the
 * repository. Creating, updating and deleting each build a Request for mutate(), which marks a
 * shown list as mutating and awaits send(). It then publishes the list that groupsAfter() derives
 * from the answer, or runs load() if no list was shown at the start. After a suspension the
 * lifetime watch is tested before the state is touched.
 */
#include "features/groups/application/group_list_cubit.h"

#include "features/groups/application/group_failure.h"
#include "features/groups/domain/group_repository.h"

#include <algorithm>
#include <exception>

namespace korvane {

GroupListCubit::GroupListCubit(GroupRepository& repository, QString organizationId, QObject* parent)
    : StateHolder<GroupListState>(GroupListInitial {}, parent)
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
{
}

QList<OrgGroup> GroupListCubit::sortedByName(QList<OrgGroup> groups)
{
    // Stable, so names that differ only in case keep their incoming order: "beta", "Alpha",
    // "ALPHA" becomes "Alpha", "ALPHA", "beta".
    std::stable_sort(groups.begin(), groups.end(),
        [](const OrgGroup& a, const OrgGroup& b) { return a.name.toLower() < b.name.toLower(); });
    return groups;
}

QCoro::Task<> GroupListCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    // A newer load wins over an older one still on its way.
    const LifetimeGuard::Watch current = m_loads.renew();
    // This takes the shown list away: until an outcome is published, applyUpdated() ignores its
    // group and a mutation started now ends in a reload.
    publish(GroupListLoading {});
    GroupListState next;
    try {
        const QList<OrgGroup> groups = co_await m_repository.listGroups(m_organizationId);
        next = GroupListLoaded { sortedByName(groups), false };
    } catch (...) {
        next = GroupListError { groupFailureOf(std::current_exception(), "listGroups failed") };
    }
    // With two loads under way, the first one's result is dropped even if it arrives last, be it a
    // list or an error.
    if (alive && current)
        publish(next);
}

QCoro::Task<std::optional<Failure>> GroupListCubit::create(QString name, std::optional<QString> description)
{
    // The group id stays empty, since the service assigns it and send() does not read it for a
    // creation.
    return mutate(Request { Change::create, {}, std::move(name), std::move(description) });
}

QCoro::Task<std::optional<Failure>> GroupListCubit::update(QString groupId, QString name, QString description)
{
    return mutate(Request { Change::update, std::move(groupId), std::move(name), std::move(description) });
}

QCoro::Task<std::optional<Failure>> GroupListCubit::deleteGroup(QString groupId)
{
    return mutate(Request { Change::remove, std::move(groupId), {}, std::nullopt });
}

void GroupListCubit::applyUpdated(const OrgGroup& group)
{
    const auto* loaded = as<GroupListLoaded>();
    if (!loaded)
        return;
    const bool known = std::any_of(
        loaded->groups.cbegin(), loaded->groups.cend(), [&group](const OrgGroup& g) { return g.id == group.id; });
    // An unknown group is left out rather than appended, and no state is published for it.
    if (!known)
        return;
    QList<OrgGroup> groups = loaded->groups;
    std::replace_if(groups.begin(), groups.end(), [&group](const OrgGroup& g) { return g.id == group.id; }, group);
    // Sorted again because a rename can move the row, as when "Beta" becomes "Aardvark". The
    // mutating flag is carried over, so a change still under way stays visible.
    publish(GroupListLoaded { sortedByName(groups), loaded->mutating });
}

// The request is taken by reference; that holds because mutate() keeps it in its own frame while
// it awaits this task.
QCoro::Task<std::optional<OrgGroup>> GroupListCubit::send(const Request& request)
{
    switch (request.change) {
    case Change::create: {
        const OrgGroup created = co_await m_repository.createGroup(m_organizationId, request.name, request.description);
        co_return created;
    }
    case Change::update: {
        const QString description = request.description.value_or(QString());
        const OrgGroup updated
            = co_await m_repository.updateGroup(m_organizationId, request.groupId, request.name, description);
        co_return updated;
    }
    case Change::remove:
        co_await m_repository.deleteGroup(m_organizationId, request.groupId);
        break;
    }
    // Only a removal gets here: it has no group to hand back, and groupsAfter() works from the
    // requested id instead.
    co_return std::nullopt;
}

QList<OrgGroup> GroupListCubit::groupsAfter(const Request& request, const std::optional<OrgGroup>& answer) const
{
    // Starts from the state as it is now, not from a copy made before the request, so an
    // applyUpdated() that arrived meanwhile is kept.
    const auto* loaded = as<GroupListLoaded>();
    QList<OrgGroup> groups = loaded ? loaded->groups : QList<OrgGroup>();
    switch (request.change) {
    case Change::create:
        if (answer)
            groups.append(*answer);
        break;
    case Change::update:
        if (answer) {
            const OrgGroup& updated = *answer;
            std::replace_if(groups.begin(), groups.end(),
                [&request](const OrgGroup& g) { return g.id == request.groupId; }, updated);
        }
        break;
    case Change::remove:
        groups.removeIf([&request](const OrgGroup& g) { return g.id == request.groupId; });
        break;
    }
    // A created group is appended above and finds its place here: "Alpha", "Gamma" plus "beta"
    // gives "Alpha", "beta", "Gamma".
    return sortedByName(groups);
}

QCoro::Task<std::optional<Failure>> GroupListCubit::mutate(Request request)
{
    const LifetimeGuard::Watch alive = watch();
    const bool wasLoaded = is<GroupListLoaded>();
    // The groups are copied into the new state before publish replaces the one this pointer looks
    // into, so the pointer must not be used after it.
    if (const auto* loaded = as<GroupListLoaded>())
        publish(GroupListLoaded { loaded->groups, true });
    std::exception_ptr error;
    std::optional<OrgGroup> answer;
    try {
        std::optional<OrgGroup> received = co_await send(request);
        answer = std::move(received);
    } catch (...) {
        error = std::current_exception();
    }
    // Closed meanwhile: the service did what it did; nothing is published or reported.
    if (!alive)
        co_return std::nullopt;
    if (error) {
        const Failure failure = groupFailureOf(error, "group mutation failed");
        // Only the flag is lowered and the rows stay as they are. In any other state nothing is
        // published, and the failure reaches the caller alone.
        if (const auto* loaded = as<GroupListLoaded>())
            publish(GroupListLoaded { loaded->groups, false });
        co_return failure;
    }
    if (wasLoaded)
        publish(GroupListLoaded { groupsAfter(request, answer), false });
    else
        co_await load();
    // Absent here means that the service accepted the change; if the reload failed, that shows as
    // a GroupListError in the state, not in this result.
    co_return std::nullopt;
}

} // namespace korvane

#include "moc_group_list_cubit.cpp"

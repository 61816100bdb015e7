/*
 * Runs the refresh, edit and delete requests of one group and publishes their progress as flags
 * beside the group. Each method raises its flag, awaits the repository and holds a thrown error
 * until it has checked that the cubit still exists. Refresh and edit replace the group with the
 * service's answer; a failure lowers the raised flag, keeps the group and is returned as a
 * Failure.
 */
#include "features/groups/application/group_detail_cubit.h"

#include "features/groups/application/group_failure.h"
#include "features/groups/domain/group_repository.h"

#include <exception>

namespace korvane {

GroupDetailCubit::GroupDetailCubit(
    GroupRepository& repository, QString organizationId, OrgGroup group, QObject* parent)
    : StateHolder<GroupDetailState>(GroupDetailState { std::move(group), false, false }, parent)
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
{
}

QCoro::Task<std::optional<Failure>> GroupDetailCubit::refresh()
{
    // Taken before the first suspension: the cubit may be destroyed while the request runs, so
    // members may be touched afterwards only if this still holds.
    const LifetimeGuard::Watch alive = watch();
    // Copied, because groupId() returns a reference into the state that the next publish replaces.
    const QString id = groupId();
    // The first argument of copyWith is the mutating flag: nullopt leaves it as it is, and true
    // raises refreshing.
    publish(state().copyWith(std::nullopt, true));
    std::exception_ptr error;
    try {
        const OrgGroup fetched = co_await m_repository.getGroup(m_organizationId, id);
        if (alive)
            publish(GroupDetailState { fetched, false, false });
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !error)
        co_return std::nullopt;
    const Failure failure = groupFailureOf(error, "getGroup failed");
    publish(state().copyWith(std::nullopt, false));
    co_return failure;
}

QCoro::Task<std::optional<Failure>> GroupDetailCubit::updateInfo(QString name, QString description)
{
    const LifetimeGuard::Watch alive = watch();
    const QString id = groupId();
    publish(state().copyWith(true));
    std::exception_ptr error;
    try {
        const OrgGroup updated = co_await m_repository.updateGroup(m_organizationId, id, name, description);
        if (alive)
            publish(GroupDetailState { updated, false, false });
    } catch (...) {
        error = std::current_exception();
    }
    // A cubit closed meanwhile reports nothing, even when the request failed; nullopt therefore
    // covers both success and closure.
    if (!alive || !error)
        co_return std::nullopt;
    const Failure failure = groupFailureOf(error, "updateGroup failed");
    publish(state().copyWith(false));
    co_return failure;
}

QCoro::Task<std::optional<Failure>> GroupDetailCubit::deleteGroup()
{
    const LifetimeGuard::Watch alive = watch();
    const QString id = groupId();
    publish(state().copyWith(true));
    std::exception_ptr error;
    try {
        co_await m_repository.deleteGroup(m_organizationId, id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    // The flag is lowered on success and failure alike, before the outcome is told to the caller.
    publish(state().copyWith(false));
    if (!error)
        co_return std::nullopt;
    co_return groupFailureOf(error, "deleteGroup failed");
}

} // namespace korvane

#include "moc_group_detail_cubit.cpp"

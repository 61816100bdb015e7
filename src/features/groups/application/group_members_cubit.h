#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/groups/domain/group_member.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class GroupRepository;

struct GroupMembersLoading {
    bool operator==(const GroupMembersLoading&) const = default;
};
struct GroupMembersLoaded {
    QList<GroupMember> members; // the service's order, added members last
    bool mutating = false;
    bool operator==(const GroupMembersLoaded&) const = default;
};
struct GroupMembersError {
    Failure failure;
    bool operator==(const GroupMembersError&) const = default;
};
using GroupMembersState = std::variant<GroupMembersLoading, GroupMembersLoaded, GroupMembersError>;

// The members of one group. A change updates the shown list from the service's
// acknowledgement; made while no list is shown, it reloads once accepted.
class GroupMembersCubit : public StateHolder<GroupMembersState> {
    Q_OBJECT
public:
    GroupMembersCubit(GroupRepository& repository, QString organizationId, QString groupId, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Absent on success. The given identity is what the new row shows.
    QCoro::Task<std::optional<Failure>> addMember(QString userId, std::optional<QString> displayName = {},
        std::optional<QString> email = {}, std::optional<QString> avatarUrl = {});
    QCoro::Task<std::optional<Failure>> removeMember(QString userId);

private:
    QCoro::Task<std::optional<Failure>> mutate(GroupMember member, bool adding);
    QList<GroupMember> membersAfter(const GroupMember& member, bool adding) const;

    GroupRepository& m_repository;
    QString m_organizationId;
    QString m_groupId;
    LifetimeGuard m_loads;
};

} // namespace korvane

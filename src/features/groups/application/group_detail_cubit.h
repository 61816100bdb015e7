#pragma once

#include "core/common/state_holder.h"
#include "features/groups/domain/org_group.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class GroupRepository;

struct GroupDetailState {
    OrgGroup group;
    bool refreshing = false;
    bool mutating = false;

    GroupDetailState copyWith(std::optional<bool> newMutating = {}, std::optional<bool> newRefreshing = {}) const
    {
        return GroupDetailState { group, newRefreshing.value_or(refreshing), newMutating.value_or(mutating) };
    }
    bool operator==(const GroupDetailState&) const = default;
};

// The header data of one group. A failed request keeps the last known group.
class GroupDetailCubit : public StateHolder<GroupDetailState> {
    Q_OBJECT
public:
    GroupDetailCubit(GroupRepository& repository, QString organizationId, OrgGroup group, QObject* parent = nullptr);

    const QString& groupId() const { return state().group.id; }

    // Each absent on success.
    QCoro::Task<std::optional<Failure>> refresh();
    QCoro::Task<std::optional<Failure>> updateInfo(QString name, QString description);
    // The deleted group stays in the state: the screen leaves.
    QCoro::Task<std::optional<Failure>> deleteGroup();

private:
    GroupRepository& m_repository;
    QString m_organizationId;
};

} // namespace korvane

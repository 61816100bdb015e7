#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/organizations/domain/org_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class OrganizationRepository;

struct OrgMembersLoading {
    bool operator==(const OrgMembersLoading&) const = default;
};
struct OrgMembersLoaded {
    QList<OrgMember> members;
    bool mutating = false;
    bool operator==(const OrgMembersLoaded&) const = default;
};
struct OrgMembersError {
    Failure failure;
    bool operator==(const OrgMembersError&) const = default;
};
using OrgMembersState = std::variant<OrgMembersLoading, OrgMembersLoaded, OrgMembersError>;

// The members of one organization and the changes to them. A change updates the shown
// list from the service's acknowledgement, without reloading; made while the list is
// not shown, it reloads once the service accepted it.
class OrgMembersCubit : public StateHolder<OrgMembersState> {
    Q_OBJECT
public:
    OrgMembersCubit(OrganizationRepository& repository, QString organizationId, QString currentUserId,
        QObject* parent = nullptr);

    const QString& organizationId() const { return m_organizationId; }
    const QString& currentUserId() const { return m_currentUserId; }

    QCoro::Task<> load();
    // Absent on success.
    QCoro::Task<std::optional<Failure>> changeRole(QString userId, OrgRole role);
    QCoro::Task<std::optional<Failure>> removeMember(QString userId);
    QCoro::Task<std::optional<Failure>> leave();

private:
    enum class Mutation { changeRole, remove, leave };

    QCoro::Task<std::optional<Failure>> mutate(Mutation mutation, QString userId, OrgRole role);
    QCoro::Task<> callRepository(Mutation mutation, QString userId, OrgRole role);
    QList<OrgMember> membersAfter(Mutation mutation, const QString& userId, OrgRole role) const;
    void clearMutating();

    OrganizationRepository& m_repository;
    QString m_organizationId;
    QString m_currentUserId;
    LifetimeGuard m_loads;
};

} // namespace korvane

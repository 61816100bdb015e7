#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/organizations/domain/org_role.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class OrganizationRepository;

// The signed-in user's role in the organization of the drive on screen; none in the
// personal space, while it is being read, and when the service gives none. The rail's
// user card names it.
class ActiveOrgRoleCubit : public StateHolder<std::optional<OrgRole>> {
    Q_OBJECT
public:
    explicit ActiveOrgRoleCubit(OrganizationRepository& repository, QObject* parent = nullptr);

    // The organization now on screen, none for the personal space. A new organization
    // drops the role read for the previous one, and an answer still on its way for it.
    QCoro::Task<> follow(std::optional<QString> organizationId);
    const std::optional<QString>& organizationId() const { return m_organizationId; }

private:
    OrganizationRepository& m_repository;
    std::optional<QString> m_organizationId;
    LifetimeGuard m_reads;
};

} // namespace korvane

#pragma once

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

struct OrgInvitationsLoading {
    bool operator==(const OrgInvitationsLoading&) const = default;
};
struct OrgInvitationsLoaded {
    QList<OrgInvitation> invitations;
    bool mutating = false;
    bool operator==(const OrgInvitationsLoaded&) const = default;
};
using OrgInvitationsState = std::variant<OrgInvitationsLoading, OrgInvitationsLoaded>;

// Exactly one of the two.
struct InviteOutcome {
    std::optional<OrgInvitation> invitation;
    std::optional<Failure> failure;
};

// The invitations sent from the organization page during its life; nothing is loaded
// from the service.
class OrgInvitationsCubit : public StateHolder<OrgInvitationsState> {
    Q_OBJECT
public:
    OrgInvitationsCubit(OrganizationRepository& repository, QString organizationId, QObject* parent = nullptr);

    // The created invitation as the service returned it, with its token when it has one.
    QCoro::Task<InviteOutcome> invite(QString email, OrgRole role);

private:
    void clearMutating();

    OrganizationRepository& m_repository;
    QString m_organizationId;
};

} // namespace korvane

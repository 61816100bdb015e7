#pragma once

#include "features/organizations/domain/org_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The organization endpoints for the screens. Every operation fails with a Failure of
// the service's kind (403 ForbiddenFailure with its code, 404, 409, 410, 401...).
class OrganizationRepository {
public:
    virtual ~OrganizationRepository() = default;

    // Identities resolved; a failed resolution gives the members without names.
    virtual QCoro::Task<QList<OrgMember>> listMembers(QString organizationId) = 0;
    virtual QCoro::Task<> changeRole(QString organizationId, QString userId, OrgRole role) = 0;
    virtual QCoro::Task<> removeMember(QString organizationId, QString userId) = 0;
    virtual QCoro::Task<> leave(QString organizationId) = 0;
    virtual QCoro::Task<OrgInvitation> invite(QString organizationId, QString email, OrgRole role) = 0;
    virtual QCoro::Task<InvitationPreview> previewInvitation(QString token) = 0;
    virtual QCoro::Task<OrgInvitation> acceptInvitation(QString token) = 0;
    virtual QCoro::Task<std::optional<OrgRole>> myRole(QString organizationId) = 0;
};

} // namespace korvane

#pragma once

#include "features/organizations/domain/organization_repository.h"

namespace korvane {

class OrganizationRemoteDatasource;

// Hands every operation to the data source; the member list gets its names, e-mails
// and avatars from one resolution request, or none when that fails.
class OrganizationRepositoryImpl : public OrganizationRepository {
public:
    explicit OrganizationRepositoryImpl(OrganizationRemoteDatasource& remote);

    QCoro::Task<QList<OrgMember>> listMembers(QString organizationId) override;
    QCoro::Task<> changeRole(QString organizationId, QString userId, OrgRole role) override;
    QCoro::Task<> removeMember(QString organizationId, QString userId) override;
    QCoro::Task<> leave(QString organizationId) override;
    QCoro::Task<OrgInvitation> invite(QString organizationId, QString email, OrgRole role) override;
    QCoro::Task<InvitationPreview> previewInvitation(QString token) override;
    QCoro::Task<OrgInvitation> acceptInvitation(QString token) override;
    QCoro::Task<std::optional<OrgRole>> myRole(QString organizationId) override;

private:
    OrganizationRemoteDatasource& m_remote;
};

} // namespace korvane

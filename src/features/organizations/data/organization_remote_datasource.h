#pragma once

#include "features/organizations/domain/org_models.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class HttpClient;

// The organization, invitation and identity endpoints. Errors of the HTTP client arrive
// as Failures of their own kind; a field of the wrong type is a json::JsonFormatError.
// Ids and tokens go into paths as one encoded segment ("", "." and ".." refused); a
// token never reaches a log line.
class OrganizationRemoteDatasource {
public:
    static constexpr int kMembersPageSize = 100;
    static constexpr int kMaxMemberPages = 20;
    static constexpr int kMembershipsPageSize = 100;

    explicit OrganizationRemoteDatasource(HttpClient& client);

    // Every page up to kMaxMemberPages, in the service's order, names unresolved.
    QCoro::Task<QList<OrgMember>> listMembers(QString organizationId);
    // One request for all ids; none for an empty list. Identities without id dropped.
    QCoro::Task<QList<ResolvedIdentity>> resolveUsers(QStringList userIds);
    // The signed-in user's first 100 memberships.
    QCoro::Task<QList<OrgMembership>> myMemberships();
    QCoro::Task<std::optional<OrgRole>> myRole(QString organizationId);
    QCoro::Task<> changeRole(QString organizationId, QString userId, OrgRole role);
    QCoro::Task<> removeMember(QString organizationId, QString userId);
    QCoro::Task<> leave(QString organizationId);
    QCoro::Task<OrgInvitation> invite(QString organizationId, QString email, OrgRole role);
    QCoro::Task<InvitationPreview> previewInvitation(QString token);
    QCoro::Task<OrgInvitation> acceptInvitation(QString token);

    // The membership of an organization, its id compared in any case.
    static std::optional<OrgMembership> membershipOf(const QList<OrgMembership>& memberships, const QString& organizationId);

private:
    HttpClient& m_client;
};

} // namespace korvane

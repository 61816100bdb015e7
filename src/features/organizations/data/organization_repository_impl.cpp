/*
 * Implements the repository on top of the remote data source. Most operations pass straight
 * through, their task returned as it is, so errors reach the caller unchanged. listMembers() does
 * more: it fetches the members first, then resolves their ids in one request and merges the
 * identities into the rows. The second step is optional, so its failure costs the names but not
 * the list.
 */
#include "features/organizations/data/organization_repository_impl.h"

#include "features/organizations/application/organizations_log.h"
#include "features/organizations/data/organization_remote_datasource.h"

#include <QHash>
#include <exception>

namespace korvane {

OrganizationRepositoryImpl::OrganizationRepositoryImpl(OrganizationRemoteDatasource& remote)
    : m_remote(remote)
{
}

QCoro::Task<QList<OrgMember>> OrganizationRepositoryImpl::listMembers(QString organizationId)
{
    QList<OrgMember> members = co_await m_remote.listMembers(organizationId);
    if (members.isEmpty())
        co_return members;
    QStringList ids;
    for (const OrgMember& member : std::as_const(members))
        ids.append(member.userId);
    // Indexed by id so that the merge does not depend on the order or completeness of the answer.
    // The match is case-sensitive, and a repeated id keeps its last identity.
    QHash<QString, ResolvedIdentity> byId;
    try {
        const QList<ResolvedIdentity> identities = co_await m_remote.resolveUsers(ids);
        for (const ResolvedIdentity& identity : identities)
            byId.insert(identity.id, identity);
    } catch (const std::exception& error) {
        // The error stops here and is only logged; the members are then returned with their ids
        // and roles. A failure of the member request above is not caught.
        qCWarning(lcOrganizations) << "resolveUsers a échoué ; repli sur les identifiants" << error.what();
        byId.clear();
    }
    for (OrgMember& member : members) {
        const auto found = byId.constFind(member.userId);
        if (found == byId.constEnd())
            continue;
        // Each field is copied only when resolved, so an absent one does not overwrite what the
        // member already holds.
        if (found->displayName)
            member.displayName = found->displayName;
        if (found->email)
            member.email = found->email;
        if (found->avatarUrl)
            member.avatarUrl = found->avatarUrl;
    }
    co_return members;
}

QCoro::Task<> OrganizationRepositoryImpl::changeRole(QString organizationId, QString userId, OrgRole role)
{
    // Not a coroutine itself: the arguments move into the data source's coroutine, which keeps
    // them alive while it runs.
    return m_remote.changeRole(std::move(organizationId), std::move(userId), role);
}

QCoro::Task<> OrganizationRepositoryImpl::removeMember(QString organizationId, QString userId)
{
    return m_remote.removeMember(std::move(organizationId), std::move(userId));
}

QCoro::Task<> OrganizationRepositoryImpl::leave(QString organizationId)
{
    return m_remote.leave(std::move(organizationId));
}

QCoro::Task<OrgInvitation> OrganizationRepositoryImpl::invite(QString organizationId, QString email, OrgRole role)
{
    return m_remote.invite(std::move(organizationId), std::move(email), role);
}

QCoro::Task<InvitationPreview> OrganizationRepositoryImpl::previewInvitation(QString token)
{
    return m_remote.previewInvitation(std::move(token));
}

QCoro::Task<OrgInvitation> OrganizationRepositoryImpl::acceptInvitation(QString token)
{
    return m_remote.acceptInvitation(std::move(token));
}

QCoro::Task<std::optional<OrgRole>> OrganizationRepositoryImpl::myRole(QString organizationId)
{
    return m_remote.myRole(std::move(organizationId));
}

} // namespace korvane

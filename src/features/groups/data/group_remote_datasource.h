#pragma once

#include "features/groups/domain/group_member.h"
#include "features/groups/domain/org_group.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class HttpClient;
class OrganizationRemoteDatasource;

// The group endpoints. Ids go into paths as one encoded segment ("", "." and ".."
// refused before any request). The identity and membership readers are the
// organization feature's.
class GroupRemoteDatasource {
public:
    GroupRemoteDatasource(HttpClient& client, OrganizationRemoteDatasource& organizations);

    QCoro::Task<QList<OrgGroup>> listGroups(QString organizationId);
    QCoro::Task<OrgGroup> getGroup(QString organizationId, QString groupId);
    // The description is sent only when it is given and not empty.
    QCoro::Task<OrgGroup> createGroup(QString organizationId, QString name, std::optional<QString> description);
    // Both keys always sent; an empty description clears it.
    QCoro::Task<OrgGroup> updateGroup(QString organizationId, QString groupId, QString name, QString description);
    QCoro::Task<> deleteGroup(QString organizationId, QString groupId);
    // The service's member list holds user ids; empty ones are dropped.
    QCoro::Task<QStringList> listMemberIds(QString organizationId, QString groupId);
    QCoro::Task<OrgGroup> addMember(QString organizationId, QString groupId, QString userId);
    QCoro::Task<> removeMember(QString organizationId, QString groupId, QString userId);
    // No request for an empty list; summaries without id dropped.
    QCoro::Task<QList<GroupMember>> resolveUsers(QStringList userIds);
    // Searched in the first 100 memberships only; the organization id in any case.
    QCoro::Task<std::optional<QString>> myOrgRole(QString organizationId);

private:
    HttpClient& m_client;
    OrganizationRemoteDatasource& m_organizations;
};

} // namespace korvane

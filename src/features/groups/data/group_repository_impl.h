/*
 * Puts the groups contract of the domain layer on top of one remote data source. The operations
 * are coroutines that take ids and texts by value, so an operation suspended on a request keeps
 * its own copies after the caller's strings are gone.
 */
#pragma once

#include "features/groups/domain/group_repository.h"

namespace korvane {

class GroupRemoteDatasource;

// Hands every operation to the data source; the member list joins the member ids with
// one naming request.
class GroupRepositoryImpl : public GroupRepository {
public:
    explicit GroupRepositoryImpl(GroupRemoteDatasource& remote);

    QCoro::Task<QList<OrgGroup>> listGroups(QString organizationId) override;
    QCoro::Task<OrgGroup> getGroup(QString organizationId, QString groupId) override;
    QCoro::Task<OrgGroup> createGroup(
        QString organizationId, QString name, std::optional<QString> description) override;
    QCoro::Task<OrgGroup> updateGroup(
        QString organizationId, QString groupId, QString name, QString description) override;
    QCoro::Task<> deleteGroup(QString organizationId, QString groupId) override;
    QCoro::Task<QList<GroupMember>> listMembers(QString organizationId, QString groupId) override;
    QCoro::Task<OrgGroup> addMember(QString organizationId, QString groupId, QString userId) override;
    QCoro::Task<> removeMember(QString organizationId, QString groupId, QString userId) override;
    QCoro::Task<std::optional<QString>> myOrgRole(QString organizationId) override;

private:
    // A reference, so not owned: the data source has to outlive this repository and any operation
    // still waiting on it.
    GroupRemoteDatasource& m_remote;
};

} // namespace korvane

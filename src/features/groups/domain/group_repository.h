#pragma once

#include "features/groups/domain/group_member.h"
#include "features/groups/domain/org_group.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The groups of an organization for the screens. Errors of the service arrive as
// Failures of their kind; an answer of the wrong shape as json::JsonFormatError.
class GroupRepository {
public:
    virtual ~GroupRepository() = default;

    virtual QCoro::Task<QList<OrgGroup>> listGroups(QString organizationId) = 0;
    virtual QCoro::Task<OrgGroup> getGroup(QString organizationId, QString groupId) = 0;
    virtual QCoro::Task<OrgGroup> createGroup(
        QString organizationId, QString name, std::optional<QString> description) = 0;
    virtual QCoro::Task<OrgGroup> updateGroup(
        QString organizationId, QString groupId, QString name, QString description) = 0;
    virtual QCoro::Task<> deleteGroup(QString organizationId, QString groupId) = 0;
    // In the order of the service's member list; a member the service could not name
    // comes with its id only, and a failed naming never fails the list.
    virtual QCoro::Task<QList<GroupMember>> listMembers(QString organizationId, QString groupId) = 0;
    virtual QCoro::Task<OrgGroup> addMember(QString organizationId, QString groupId, QString userId) = 0;
    virtual QCoro::Task<> removeMember(QString organizationId, QString groupId, QString userId) = 0;
    // The role text as the service sends it ("OWNER"...), absent when none.
    virtual QCoro::Task<std::optional<QString>> myOrgRole(QString organizationId) = 0;
};

} // namespace korvane

/*
 * Passes group operations on to the remote datasource and adds one step of its own: building a
 * member list from two requests. That step first reads the member ids, then asks for the
 * identities and joins the two by id. A failed id request fails the whole call, while a failed
 * identity request only leaves rows that carry nothing but their id.
 */
#include "features/groups/data/group_repository_impl.h"

#include "features/groups/application/groups_log.h"
#include "features/groups/data/group_remote_datasource.h"

#include <QHash>
#include <exception>

namespace korvane {

GroupRepositoryImpl::GroupRepositoryImpl(GroupRemoteDatasource& remote)
    : m_remote(remote)
{
}

QCoro::Task<QList<OrgGroup>> GroupRepositoryImpl::listGroups(QString organizationId)
{
    // Not a coroutine: the datasource's own task is returned, so its result and its exceptions
    // reach the caller unchanged. The other forwarding methods work the same way.
    return m_remote.listGroups(std::move(organizationId));
}

QCoro::Task<OrgGroup> GroupRepositoryImpl::getGroup(QString organizationId, QString groupId)
{
    return m_remote.getGroup(std::move(organizationId), std::move(groupId));
}

QCoro::Task<OrgGroup> GroupRepositoryImpl::createGroup(
    QString organizationId, QString name, std::optional<QString> description)
{
    return m_remote.createGroup(std::move(organizationId), std::move(name), std::move(description));
}

QCoro::Task<OrgGroup> GroupRepositoryImpl::updateGroup(
    QString organizationId, QString groupId, QString name, QString description)
{
    return m_remote.updateGroup(std::move(organizationId), std::move(groupId), std::move(name), std::move(description));
}

QCoro::Task<> GroupRepositoryImpl::deleteGroup(QString organizationId, QString groupId)
{
    return m_remote.deleteGroup(std::move(organizationId), std::move(groupId));
}

QCoro::Task<QList<GroupMember>> GroupRepositoryImpl::listMembers(QString organizationId, QString groupId)
{
    // Kept outside the try below, because without the ids there are no rows to fall back to.
    const QStringList ids = co_await m_remote.listMemberIds(organizationId, groupId);
    QList<GroupMember> members;
    if (ids.isEmpty())
        co_return members;
    // Indexed by id, since the identities may come in another order than the ids or lack some; if
    // an id comes twice, the last identity stays.
    QHash<QString, GroupMember> resolved;
    try {
        const QList<GroupMember> identities = co_await m_remote.resolveUsers(ids);
        for (const GroupMember& identity : identities)
            resolved.insert(identity.id, identity);
    } catch (const std::exception& error) {
        // Names are an extra here, so the error is logged and not passed on; the hash is then
        // still empty and the rows below show ids only.
        qCWarning(lcGroups) << "resolveUsers failed; falling back to ids" << error.what();
    } catch (...) {
        qCWarning(lcGroups) << "resolveUsers failed; falling back to ids";
    }
    members.reserve(ids.size());
    // The id list decides which rows exist and in what order. With ids u1, u2 and an identity for
    // u2 only, the result is a bare u1 followed by the full u2; an identity that was not asked for
    // is ignored.
    for (const QString& id : ids)
        members.append(resolved.value(id, GroupMember { id, {}, {}, {} }));
    co_return members;
}

QCoro::Task<OrgGroup> GroupRepositoryImpl::addMember(QString organizationId, QString groupId, QString userId)
{
    return m_remote.addMember(std::move(organizationId), std::move(groupId), std::move(userId));
}

QCoro::Task<> GroupRepositoryImpl::removeMember(QString organizationId, QString groupId, QString userId)
{
    return m_remote.removeMember(std::move(organizationId), std::move(groupId), std::move(userId));
}

QCoro::Task<std::optional<QString>> GroupRepositoryImpl::myOrgRole(QString organizationId)
{
    return m_remote.myOrgRole(std::move(organizationId));
}

} // namespace korvane

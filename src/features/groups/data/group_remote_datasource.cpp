/*
 * Turns group operations into HTTP exchanges and reads the JSON answers back into groups, ids and
 * members. Each request method builds its path with ApiRoutes, awaits the client and, where an
 * answer is needed, passes the response to the small readers at the top, which tolerate a missing
 * or wrongly typed body. Identities and the user's own role come from the organization datasource
 * instead. Nothing is caught here, so errors thrown while awaiting reach the caller.
 */
#include "features/groups/data/group_remote_datasource.h"

#include "core/common/readable_entries.h"
#include "features/groups/application/groups_log.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/organizations/domain/org_models.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace korvane {

namespace {

// An empty body counts as an empty object.
QJsonObject groupBody(const HttpResponse& response)
{
    // A body of another kind, such as a bare array, is treated the same way, so the readers below
    // meet missing keys rather than a wrong type.
    return response.data.isObject() ? response.data.toObject() : QJsonObject();
}

QJsonArray groupDataList(const HttpResponse& response)
{
    // A missing "data", or one that is not an array, gives an empty list and not an error; callers
    // cannot tell it from a group or organization without entries.
    const QJsonValue data = groupBody(response).value(u"data");
    return data.isArray() ? data.toArray() : QJsonArray();
}

// "data" when that is an object, else the body itself.
OrgGroup groupFrom(const HttpResponse& response)
{
    const QJsonObject body = groupBody(response);
    const QJsonValue data = body.value(u"data");
    // Both {"data":{"id":"g1"}} and {"id":"g1"} hand {"id":"g1"} to fromJson. With an empty body
    // it receives an empty object.
    return OrgGroup::fromJson(data.isObject() ? data.toObject() : body);
}

} // namespace

// Both collaborators are kept by reference, so they must outlive this object and the requests it
// has started.
GroupRemoteDatasource::GroupRemoteDatasource(HttpClient& client, OrganizationRemoteDatasource& organizations)
    : m_client(client)
    , m_organizations(organizations)
{
}

QCoro::Task<QList<OrgGroup>> GroupRemoteDatasource::listGroups(QString organizationId)
{
    const QString path = ApiRoutes::orgGroups(organizationId);
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    QList<OrgGroup> groups = json::readableEntries(groupDataList(response), lcGroups, "groupe", &OrgGroup::fromJson);
    co_return groups;
}

QCoro::Task<OrgGroup> GroupRemoteDatasource::getGroup(QString organizationId, QString groupId)
{
    const QString path = ApiRoutes::orgGroup(organizationId, groupId);
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    co_return groupFrom(response);
}

QCoro::Task<OrgGroup> GroupRemoteDatasource::createGroup(
    QString organizationId, QString name, std::optional<QString> description)
{
    const QString path = ApiRoutes::orgGroups(organizationId);
    QJsonObject body { { QStringLiteral("name"), name } };
    // An empty text is treated like an absent one: the body is then just {"name":"Design"},
    // without a description key.
    if (description && !description->isEmpty())
        body.insert(QStringLiteral("description"), *description);
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return groupFrom(response);
}

QCoro::Task<OrgGroup> GroupRemoteDatasource::updateGroup(
    QString organizationId, QString groupId, QString name, QString description)
{
    const QString path = ApiRoutes::orgGroup(organizationId, groupId);
    // A caller that changes only the name must still pass the current description, because
    // whatever it holds is sent as the new value.
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("description"), description } };
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return groupFrom(response);
}

QCoro::Task<> GroupRemoteDatasource::deleteGroup(QString organizationId, QString groupId)
{
    const QString path = ApiRoutes::orgGroup(organizationId, groupId);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    // The answer's content is not read; completing without an exception is the whole result.
    co_await std::move(exchange);
}

QCoro::Task<QStringList> GroupRemoteDatasource::listMemberIds(QString organizationId, QString groupId)
{
    const QString path = ApiRoutes::orgGroupMembers(organizationId, groupId);
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    QStringList ids;
    for (const QJsonValue& element : groupDataList(response)) {
        // Going through a variant also accepts numeric ids: "u1", 42, null, "" yields "u1", "42".
        // Objects and arrays have no text form, so they are dropped like empty ids. Order and
        // duplicates are kept.
        const QString id = element.isNull() ? QString() : element.toVariant().toString();
        if (!id.isEmpty())
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<OrgGroup> GroupRemoteDatasource::addMember(QString organizationId, QString groupId, QString userId)
{
    const QString path = ApiRoutes::orgGroupMembers(organizationId, groupId);
    const QJsonObject body { { QStringLiteral("userId"), userId } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    // The service answers with the group, not with the member that was added.
    co_return groupFrom(response);
}

QCoro::Task<> GroupRemoteDatasource::removeMember(QString organizationId, QString groupId, QString userId)
{
    // Here the user id is part of the path, whereas addMember() sends it in the body.
    const QString path = ApiRoutes::orgGroupMember(organizationId, groupId, userId);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    co_await std::move(exchange);
}

QCoro::Task<QList<GroupMember>> GroupRemoteDatasource::resolveUsers(QStringList userIds)
{
    // The result follows the identities received, which are not lined up with userIds here;
    // callers must match them by id and expect gaps.
    const QList<ResolvedIdentity> identities = co_await m_organizations.resolveUsers(userIds);
    QList<GroupMember> members;
    members.reserve(identities.size());
    for (const ResolvedIdentity& identity : identities)
        members.append(GroupMember { identity.id, identity.displayName, identity.email, identity.avatarUrl });
    co_return members;
}

QCoro::Task<std::optional<QString>> GroupRemoteDatasource::myOrgRole(QString organizationId)
{
    const QList<OrgMembership> memberships = co_await m_organizations.myMemberships();
    const std::optional<OrgMembership> membership
        = OrganizationRemoteDatasource::membershipOf(memberships, organizationId);
    // No membership and a membership with an empty role both give nullopt, so a returned role is
    // not empty.
    if (!membership || membership->role.isEmpty())
        co_return std::nullopt;
    co_return membership->role;
}

} // namespace korvane

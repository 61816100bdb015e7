/*
 * Translates organization operations into HTTP requests and their JSON answers into domain values.
 * Each call builds its path through ApiRoutes, awaits the client and hands the unwrapped body to
 * the models' parsers. Lists skip elements that are not objects, while a single invitation or
 * preview that cannot be read raises a ValidationFailure. The member list is the one answer
 * fetched page by page; myRole() is derived from the membership list instead of a request of its
 * own.
 */
#include "features/organizations/data/organization_remote_datasource.h"

#include "core/common/json_reader.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "services/network/request_body.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QJsonArray>
#include <QJsonObject>

#include <utility>

namespace korvane {

namespace {

// A body that is not an object becomes an empty one, so later lookups find nothing instead of
// needing their own type check.
QJsonObject orgBodyObject(const HttpResponse& response)
{
    return response.data.isObject() ? response.data.toObject() : QJsonObject();
}

// "data" when that is an object, else the body.
QJsonObject orgPayload(const HttpResponse& response)
{
    const QJsonObject body = orgBodyObject(response);
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// A missing or mistyped "data" counts as an empty list, which ends the walk in listMembers() and
// yields no memberships in myMemberships().
QJsonArray orgDataList(const QJsonObject& body)
{
    const QJsonValue data = body.value(u"data");
    return data.isArray() ? data.toArray() : QJsonArray();
}

// A page stops the walk when it is the last one the service announces, or when it
// announces none.
bool orgIsLastPage(const QJsonObject& body, int page)
{
    const QJsonValue pagination = body.value(u"pagination");
    if (!pagination.isObject())
        return true;
    const QJsonValue totalPages = pagination.toObject().value(u"totalPages");
    if (!totalPages.isDouble())
        return true;
    // With totalPages 3, page 2 goes on and page 3 stops; a total of 0 already stops at page 1.
    return page >= qint64(totalPages.toDouble());
}

} // namespace

OrganizationRemoteDatasource::OrganizationRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

QCoro::Task<QList<OrgMember>> OrganizationRemoteDatasource::listMembers(QString organizationId)
{
    const QString path = ApiRoutes::orgMembers(organizationId);
    QList<OrgMember> members;
    // Pages count from 1. The cap bounds the walk at 20 requests, or 2000 members at 100 a page,
    // even if the service announces more; what lies beyond is left out without an error.
    for (int page = 1; page <= kMaxMemberPages; ++page) {
        QueryParams query;
        query.add(QStringLiteral("page"), QString::number(page));
        query.add(QStringLiteral("size"), QString::number(kMembersPageSize));
        QCoro::Task<HttpResponse> exchange = m_client.get(path, query);
        const HttpResponse response = co_await std::move(exchange);
        const QJsonObject body = orgBodyObject(response);
        const QJsonArray list = orgDataList(body);
        for (const QJsonValue& element : list) {
            if (!element.isObject())
                continue;
            // An entry without a user id or a known role is skipped, but a text field of the wrong
            // type throws and fails the whole list.
            if (std::optional<OrgMember> member = OrgMember::tryFromJson(element.toObject()))
                members.append(*member);
        }
        // The raw list is tested, not the parsed members, so a page whose entries were all skipped
        // does not end the walk.
        if (list.isEmpty() || orgIsLastPage(body, page))
            break;
    }
    co_return members;
}

QCoro::Task<QList<ResolvedIdentity>> OrganizationRemoteDatasource::resolveUsers(QStringList userIds)
{
    QList<ResolvedIdentity> identities;
    if (userIds.isEmpty())
        co_return identities;
    const QJsonObject request { { QStringLiteral("ids"), QJsonArray::fromStringList(userIds) } };
    const QString path = ApiRoutes::usersResolve();
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(request));
    const HttpResponse response = co_await std::move(exchange);
    // An empty or null body passes and gives no identities; an object or a scalar is refused
    // rather than read as an empty list.
    if (!response.data.isArray() && !response.data.isNull() && !response.data.isUndefined())
        throw json::JsonFormatError(QStringLiteral("the resolved users are not a list"));
    for (const QJsonValue& element : response.data.toArray()) {
        if (!element.isObject())
            continue;
        ResolvedIdentity identity = ResolvedIdentity::fromUserSummary(element.toObject());
        if (!identity.id.isEmpty())
            identities.append(std::move(identity));
    }
    co_return identities;
}

QCoro::Task<QList<OrgMembership>> OrganizationRemoteDatasource::myMemberships()
{
    QueryParams query;
    query.add(QStringLiteral("size"), QString::number(kMembershipsPageSize));
    const QString path = ApiRoutes::myOrganizations();
    QCoro::Task<HttpResponse> exchange = m_client.get(path, query);
    const HttpResponse response = co_await std::move(exchange);
    QList<OrgMembership> memberships;
    for (const QJsonValue& element : orgDataList(orgBodyObject(response))) {
        if (element.isObject())
            memberships.append(OrgMembership::fromJson(element.toObject()));
    }
    co_return memberships;
}

// The first match wins when an organization appears twice.
std::optional<OrgMembership> OrganizationRemoteDatasource::membershipOf(
    const QList<OrgMembership>& memberships, const QString& organizationId)
{
    for (const OrgMembership& membership : memberships) {
        if (membership.organizationId.compare(organizationId, Qt::CaseInsensitive) == 0)
            return membership;
    }
    return std::nullopt;
}

// None has two meanings here: no membership among those fetched, or a membership whose role text
// is not a known role. Callers cannot tell them apart.
QCoro::Task<std::optional<OrgRole>> OrganizationRemoteDatasource::myRole(QString organizationId)
{
    const QList<OrgMembership> memberships = co_await myMemberships();
    const std::optional<OrgMembership> membership = membershipOf(memberships, organizationId);
    if (!membership)
        co_return std::nullopt;
    co_return tryParseOrgRole(membership->role);
}

// The answer's body is ignored: finishing without an exception is the acknowledgement. The
// parameters are taken by value so that the coroutine owns them across its suspension.
QCoro::Task<> OrganizationRemoteDatasource::changeRole(QString organizationId, QString userId, OrgRole role)
{
    const QString path = ApiRoutes::orgMember(organizationId, userId);
    const QJsonObject body { { QStringLiteral("role"), orgRoleWireValue(role) } };
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    co_await std::move(exchange);
}

// Shares its path with changeRole(); only the HTTP method differs.
QCoro::Task<> OrganizationRemoteDatasource::removeMember(QString organizationId, QString userId)
{
    const QString path = ApiRoutes::orgMember(organizationId, userId);
    QCoro::Task<HttpResponse> exchange = m_client.del(path);
    co_await std::move(exchange);
}

// The path names no user, unlike removeMember(), and the request has no body.
QCoro::Task<> OrganizationRemoteDatasource::leave(QString organizationId)
{
    const QString path = ApiRoutes::orgMembersLeave(organizationId);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    co_await std::move(exchange);
}

QCoro::Task<OrgInvitation> OrganizationRemoteDatasource::invite(QString organizationId, QString email, OrgRole role)
{
    const QString path = ApiRoutes::orgInvitations(organizationId);
    const QJsonObject body { { QStringLiteral("email"), email }, { QStringLiteral("role"), orgRoleWireValue(role) } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    // The invitation may sit at several depths: {"data": {"invitation": {...}}}, {"invitation":
    // {...}}, {"data": {...}} and the bare object all end up as the same payload.
    QJsonObject payload = orgPayload(response);
    const QJsonValue wrapped = payload.value(u"invitation");
    if (wrapped.isObject())
        payload = wrapped.toObject();
    // Without an id or a known role there is nothing to list, so the call fails even though the
    // request went through.
    std::optional<OrgInvitation> invitation = OrgInvitation::tryFromJson(payload);
    if (!invitation)
        throw ValidationFailure(QStringLiteral(
            "Réponse d'invitation illisible : le serveur n'a renvoyé ni identifiant ni rôle exploitables."));
    co_return *invitation;
}

QCoro::Task<InvitationPreview> OrganizationRemoteDatasource::previewInvitation(QString token)
{
    const QString path = ApiRoutes::invitationByToken(token);
    QCoro::Task<HttpResponse> exchange = m_client.get(path);
    const HttpResponse response = co_await std::move(exchange);
    // Only a missing or unknown role makes the preview unreadable here; a missing organization
    // name gets a default text in the parser.
    std::optional<InvitationPreview> preview = InvitationPreview::tryFromJson(orgPayload(response));
    if (!preview)
        throw ValidationFailure(
            QStringLiteral("Cette invitation est illisible : le serveur n'a pas renvoyé de rôle exploitable."));
    co_return *preview;
}

QCoro::Task<OrgInvitation> OrganizationRemoteDatasource::acceptInvitation(QString token)
{
    const QString path = ApiRoutes::invitationAccept(token);
    QCoro::Task<HttpResponse> exchange = m_client.post(path);
    const HttpResponse response = co_await std::move(exchange);
    // The answer must be the invitation itself, directly or under "data"; unlike invite(), no
    // "invitation" wrapper is opened.
    std::optional<OrgInvitation> invitation = OrgInvitation::tryFromJson(orgPayload(response));
    if (!invitation)
        throw ValidationFailure(
            QStringLiteral("Acceptation illisible : le serveur n'a pas renvoyé l'invitation mise à jour."));
    co_return *invitation;
}

} // namespace korvane

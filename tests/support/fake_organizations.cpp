/*
 * Keeps members, user summaries, memberships and invitations in memory and answers the
 * organization routes from them. The constructor registers handlers that hold this object's
 * address, so it must stay in place while the service can still call them. Tests fill the stores
 * through the add and set methods, also between requests, since a handler reads them when a
 * request arrives. Handlers that change something first ask takeRefusal() for a scripted answer,
 * and on a refusal leave the stores as they were. Accepting an invitation adds to the signed-in
 * user's memberships, not to the member lists.
 */
#include "support/fake_organizations.h"

#include <utility>

namespace korvane::test {

namespace {

constexpr int kFakeDefaultPageSize = 100;

QString fakeOrgOf(const RecordedRequest& request)
{
    return request.params.value(QStringLiteral("org"));
}

} // namespace

FakeOrganizations::FakeOrganizations(FakeService& service, QString signedInUserId)
    : m_signedInUserId(std::move(signedInUserId))
{
    const QString member = QStringLiteral("/api/v1/organizations/:org/members/:user");
    service.on("GET", QStringLiteral("/api/v1/organizations/:org/members"),
        [this](const RecordedRequest& r) { return listMembers(r); });
    service.on("PATCH", member, [this](const RecordedRequest& r) { return changeRole(r); });
    service.on("DELETE", member,
        [this](const RecordedRequest& r) { return removeMember(r, r.params.value(QStringLiteral("user"))); });
    // Leaving is a removal with the user fixed to the signed-in one, because this route has no
    // `:user` to read.
    service.on("POST", QStringLiteral("/api/v1/organizations/:org/members/leave"),
        [this](const RecordedRequest& r) { return removeMember(r, m_signedInUserId); });
    service.on("POST", QStringLiteral("/api/v1/organizations/:org/invitations"),
        [this](const RecordedRequest& r) { return invite(r); });
    service.on("POST", QStringLiteral("/api/v1/users/resolve"), [this](const RecordedRequest& r) { return resolve(r); });
    service.on("GET", QStringLiteral("/api/v1/me/organizations"),
        [this](const RecordedRequest&) { return FakeResponse::data(m_memberships); });
    service.on("GET", QStringLiteral("/api/v1/invitations/by-token/:token"),
        [this](const RecordedRequest& r) { return preview(r); });
    service.on("POST", QStringLiteral("/api/v1/invitations/by-token/:token/accept"),
        [this](const RecordedRequest& r) { return accept(r); });
}

// Appends without looking for an earlier entry. The summary is kept once per user, whatever the
// organization, and the last call replaces it whole.
void FakeOrganizations::addMember(const QString& organizationId, const QString& userId, const QString& role,
    const QString& firstName, const QString& lastName, const QString& email)
{
    m_members[organizationId].append(QJsonObject { { QStringLiteral("userId"), userId },
        { QStringLiteral("role"), role }, { QStringLiteral("status"), QStringLiteral("ACTIVE") },
        { QStringLiteral("joinedAt"), QStringLiteral("2026-03-02T09:30:00Z") } });
    QJsonObject summary { { QStringLiteral("id"), userId } };
    if (!firstName.isEmpty())
        summary.insert(QStringLiteral("firstName"), firstName);
    if (!lastName.isEmpty())
        summary.insert(QStringLiteral("lastName"), lastName);
    if (!email.isEmpty())
        summary.insert(QStringLiteral("email"), email);
    m_users.insert(userId, summary);
}

void FakeOrganizations::setAvatarUrl(const QString& userId, const QString& url)
{
    // Starts from the stored summary, or from a bare id for an unknown user. Call it after
    // addMember(), whose fresh summary would drop the avatarUrl set here.
    QJsonObject summary = m_users.value(userId, QJsonObject { { QStringLiteral("id"), userId } });
    summary.insert(QStringLiteral("avatarUrl"), url);
    m_users.insert(userId, summary);
}

void FakeOrganizations::setMembership(const QString& organizationId, const QString& role)
{
    m_memberships.append(
        QJsonObject { { QStringLiteral("organizationId"), organizationId }, { QStringLiteral("role"), role } });
}

void FakeOrganizations::addInvitation(const QString& token, const QJsonObject& preview, const QJsonObject& accepted)
{
    m_previews.insert(token, preview);
    m_accepted.insert(token, accepted);
}

std::optional<FakeResponse> FakeOrganizations::takeRefusal()
{
    // Hands over the waiting answer and clears it in one step, so it serves one request and the
    // next goes through.
    return std::exchange(m_refusal, std::nullopt);
}

FakeResponse FakeOrganizations::listMembers(const RecordedRequest& request) const
{
    const QJsonArray all = m_members.value(fakeOrgOf(request));
    const int size = qMax(1, request.queryItem(QStringLiteral("size")).toInt());
    const int page = qMax(1, request.queryItem(QStringLiteral("page")).toInt());
    // Rounds up: 5 members at size 2 give (5 + 1) / 2 = 3 pages. An empty organization still
    // reports 1 page.
    const int totalPages = qMax(1, int((all.size() + size - 1) / size));
    QJsonArray slice;
    // Pages count from 1, so page 3 of those 5 members starts at index 4 and holds one entry. A
    // page past the end gives an empty array.
    for (int i = (page - 1) * size; i < qMin(int(all.size()), page * size); ++i)
        slice.append(all.at(i));
    return FakeResponse::json(200,
        QJsonObject { { QStringLiteral("data"), slice },
            { QStringLiteral("pagination"),
                QJsonObject { { QStringLiteral("page"), page }, { QStringLiteral("totalPages"), totalPages } } } });
}

FakeResponse FakeOrganizations::changeRole(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    // A reference into the hash, so the replace() below changes the stored list. For an unknown
    // organization the lookup creates an empty list and the answer is the 404.
    QJsonArray& members = m_members[fakeOrgOf(request)];
    for (int i = 0; i < members.size(); ++i) {
        QJsonObject member = members.at(i).toObject();
        if (member.value(u"userId").toString() == request.params.value(QStringLiteral("user"))) {
            // toObject() gave a copy, so the new role reaches the store only through replace(). A
            // body without a role makes this insert remove the key.
            member.insert(QStringLiteral("role"), request.jsonObject().value(u"role"));
            members.replace(i, member);
            return FakeResponse::data(member);
        }
    }
    return FakeResponse::error(404, QStringLiteral("No such member"), QStringLiteral("NOT_FOUND"));
}

FakeResponse FakeOrganizations::removeMember(const RecordedRequest& request, const QString& userId)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    QJsonArray& members = m_members[fakeOrgOf(request)];
    for (int i = 0; i < members.size(); ++i) {
        if (members.at(i).toObject().value(u"userId").toString() == userId) {
            members.removeAt(i);
            return FakeResponse::noContent();
        }
    }
    return FakeResponse::error(404, QStringLiteral("No such member"), QStringLiteral("NOT_FOUND"));
}

FakeResponse FakeOrganizations::invite(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QJsonObject body = request.jsonObject();
    // Taken after the refusal check, so a refused invitation uses up no number. The first one
    // created is inv-1 and, with tokens on, carries invite-token-1. That token is not added to
    // m_previews or m_accepted; the by-token routes know it only after addInvitation().
    const int number = m_nextInvitation++;
    QJsonObject invitation { { QStringLiteral("id"), QStringLiteral("inv-%1").arg(number) },
        { QStringLiteral("invitedEmail"), body.value(u"email") }, { QStringLiteral("role"), body.value(u"role") },
        { QStringLiteral("status"), QStringLiteral("PENDING") },
        { QStringLiteral("organizationId"), fakeOrgOf(request) } };
    if (m_invitationsCarryToken)
        invitation.insert(QStringLiteral("inviteToken"), QStringLiteral("invite-token-%1").arg(number));
    return FakeResponse::data(QJsonObject { { QStringLiteral("invitation"), invitation } }, 201);
}

FakeResponse FakeOrganizations::resolve(const RecordedRequest& request) const
{
    QJsonArray summaries;
    for (const QJsonValue& id : request.jsonObject().value(u"ids").toArray()) {
        // Unknown ids are skipped without an error, so the answer can be shorter than the request.
        // The rest keep the order asked, and a repeated id gives its summary again.
        if (m_users.contains(id.toString()))
            summaries.append(m_users.value(id.toString()));
    }
    return FakeResponse::json(200, summaries);
}

FakeResponse FakeOrganizations::preview(const RecordedRequest& request) const
{
    const QString token = request.params.value(QStringLiteral("token"));
    if (!m_previews.contains(token))
        return FakeResponse::error(404, QStringLiteral("Unknown invitation"), QStringLiteral("NOT_FOUND"));
    return FakeResponse::data(m_previews.value(token));
}

FakeResponse FakeOrganizations::accept(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QString token = request.params.value(QStringLiteral("token"));
    if (!m_accepted.contains(token))
        return FakeResponse::error(404, QStringLiteral("Unknown invitation"), QStringLiteral("NOT_FOUND"));
    const QJsonObject invitation = m_accepted.value(token);
    // Only an invitation that names its organization yields a membership, which then shows in GET
    // /api/v1/me/organizations.
    if (invitation.contains(u"organizationId"))
        setMembership(invitation.value(u"organizationId").toString(), invitation.value(u"role").toString());
    return FakeResponse::data(invitation);
}

} // namespace korvane::test

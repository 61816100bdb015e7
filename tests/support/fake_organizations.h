#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace korvane::test {

// Organizations, their members and invitations, kept on a FakeService:
//   GET    /api/v1/organizations/:org/members?page&size   {"data": [...], "pagination": {"totalPages"}}
//   PATCH  /api/v1/organizations/:org/members/:user       {"role"} changes the stored role
//   DELETE /api/v1/organizations/:org/members/:user       the member goes (204)
//   POST   /api/v1/organizations/:org/members/leave       the signed-in user goes (204)
//   POST   /api/v1/organizations/:org/invitations         {"email","role"} → {"data": {"invitation": {...}}}
//   POST   /api/v1/users/resolve                          {"ids"} → a bare array of user summaries
//   GET    /api/v1/me/organizations                       {"data": [{"organizationId","role"}]}
//   GET    /api/v1/invitations/by-token/:token            {"data": preview}, 404 for an unknown token
//   POST   /api/v1/invitations/by-token/:token/accept     {"data": invitation}; the membership is added
class FakeOrganizations {
public:
    explicit FakeOrganizations(FakeService& service, QString signedInUserId = QStringLiteral("u-me"));

    // A member with a user summary for the resolution (names may be empty).
    void addMember(const QString& organizationId, const QString& userId, const QString& role,
        const QString& firstName = {}, const QString& lastName = {}, const QString& email = {});
    QJsonArray members(const QString& organizationId) const { return m_members.value(organizationId); }
    // The picture address a member's summary gives.
    void setAvatarUrl(const QString& userId, const QString& url);
    void setMembership(const QString& organizationId, const QString& role);
    // An invitation link: its preview, and the invitation the acceptance returns.
    void addInvitation(const QString& token, const QJsonObject& preview, const QJsonObject& accepted);
    // The next changing call (PATCH, DELETE, POST) answers this instead.
    void refuseNextChange(const FakeResponse& answer) { m_refusal = answer; }
    // Created invitations carry an "inviteToken" unless turned off.
    void setInvitationsCarryToken(bool carry) { m_invitationsCarryToken = carry; }

private:
    FakeResponse listMembers(const RecordedRequest& request) const;
    FakeResponse changeRole(const RecordedRequest& request);
    FakeResponse removeMember(const RecordedRequest& request, const QString& userId);
    FakeResponse invite(const RecordedRequest& request);
    FakeResponse resolve(const RecordedRequest& request) const;
    FakeResponse preview(const RecordedRequest& request) const;
    FakeResponse accept(const RecordedRequest& request);
    std::optional<FakeResponse> takeRefusal();

    QString m_signedInUserId;
    QHash<QString, QJsonArray> m_members;
    QHash<QString, QJsonObject> m_users;
    QJsonArray m_memberships;
    QHash<QString, QJsonObject> m_previews;
    QHash<QString, QJsonObject> m_accepted;
    std::optional<FakeResponse> m_refusal;
    bool m_invitationsCarryToken = true;
    int m_nextInvitation = 1;
};

} // namespace korvane::test

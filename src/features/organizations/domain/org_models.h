#pragma once

#include "features/organizations/domain/org_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// One member of an organization. Name, e-mail and avatar come only from the identity
// resolution, never from the member object.
struct OrgMember {
    QString userId;
    OrgRole role = OrgRole::member;
    std::optional<QString> status;
    std::optional<QDateTime> joinedAt;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;

    // None without a user id or with an unknown role; a field of the wrong type throws
    // json::JsonFormatError.
    static std::optional<OrgMember> tryFromJson(const QJsonObject& object);
    OrgMember withRole(OrgRole newRole) const;

    bool operator==(const OrgMember&) const = default;
};

// A user summary of the resolution endpoint, also read by the group screens.
struct ResolvedIdentity {
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;

    // First and last names joined, else the user name; e-mail and avatar trimmed, empty
    // ones absent; `id` untrimmed.
    static ResolvedIdentity fromUserSummary(const QJsonObject& object);

    bool operator==(const ResolvedIdentity&) const = default;
};

// One organization the signed-in user belongs to ("/me/organizations"), also read by
// the group screens.
struct OrgMembership {
    QString organizationId;
    QString role; // as sent

    static OrgMembership fromJson(const QJsonObject& object);
    bool operator==(const OrgMembership&) const = default;
};

struct OrgInvitation {
    static inline const QString kPendingStatus = QStringLiteral("PENDING");

    QString id;
    QString invitedEmail;
    OrgRole role = OrgRole::member;
    QString status = kPendingStatus;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> createdAt;
    // A one-time credential: shown once, never logged.
    std::optional<QString> inviteToken;
    std::optional<QString> organizationId;

    static std::optional<OrgInvitation> tryFromJson(const QJsonObject& object);

    bool operator==(const OrgInvitation&) const = default;
};

// What an invitation link shows before it is accepted. The organization name comes
// from whoever made the invitation: plain text wherever it is shown.
struct InvitationPreview {
    QString orgName;
    OrgRole role = OrgRole::member;
    std::optional<QDateTime> expiresAt;

    static std::optional<InvitationPreview> tryFromJson(const QJsonObject& object);
    // Never for an invitation without an expiry date.
    bool isExpired(const QDateTime& now) const { return expiresAt && *expiresAt < now; }

    bool operator==(const InvitationPreview&) const = default;
};

} // namespace korvane

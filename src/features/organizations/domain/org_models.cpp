/*
 * Parses the organization JSON into domain values, with small readers that differ in how strict
 * they are. orgText() and orgNonEmptyText() throw on a value of the wrong type, while orgDate()
 * and orgNonEmptyOrNone() treat it as absent. The tryFromJson() parsers return none when a
 * required id or role is missing or unknown, and leave it to the caller to skip the entry or fail.
 */
#include "features/organizations/domain/org_models.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

namespace korvane {

namespace {

// Trimmed; none when absent or null; another type makes the answer unreadable.
std::optional<QString> orgText(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString().trimmed();
}

// Makes a blank text count as absent, so "  " gives none; a wrong type still throws through
// orgText().
std::optional<QString> orgNonEmptyText(const QJsonObject& object, QStringView key)
{
    std::optional<QString> text = orgText(object, key);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// A date only from a non-empty text that parses.
std::optional<QDateTime> orgDate(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

// A text that is non-empty once trimmed; any other value gives none.
std::optional<QString> orgNonEmptyOrNone(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<OrgMember> OrgMember::tryFromJson(const QJsonObject& object)
{
    const QString userId = orgText(object, u"userId").value_or(QString());
    // An absent role is parsed as an empty text, so a missing and an unknown role take the same
    // way out below.
    const std::optional<OrgRole> role = tryParseOrgRole(orgText(object, u"role").value_or(QString()));
    if (userId.isEmpty() || !role)
        return std::nullopt;
    OrgMember member;
    member.userId = userId;
    member.role = *role;
    member.status = orgText(object, u"status");
    member.joinedAt = orgDate(object, u"joinedAt");
    return member;
}

// Returns a changed copy and leaves the original alone, which lets the cubit build a new list from
// its published state.
OrgMember OrgMember::withRole(OrgRole newRole) const
{
    OrgMember copy = *this;
    copy.role = newRole;
    return copy;
}

ResolvedIdentity ResolvedIdentity::fromUserSummary(const QJsonObject& object)
{
    ResolvedIdentity identity;
    // Read without orgText(): an id that is not a text becomes empty instead of throwing, and
    // resolveUsers() then drops that identity.
    identity.id = object.value(u"id").toString();
    QStringList names;
    // Blank parts are left out before joining, so "Ana" with an empty last name gives "Ana"
    // without a stray space. The username serves only when both names are blank.
    for (const QStringView key : { QStringView(u"firstName"), QStringView(u"lastName") }) {
        const QString name = orgText(object, key).value_or(QString());
        if (!name.isEmpty())
            names.append(name);
    }
    const QString joined = names.join(QLatin1Char(' ')).trimmed();
    if (!joined.isEmpty())
        identity.displayName = joined;
    else
        identity.displayName = orgNonEmptyText(object, u"username");
    identity.email = orgNonEmptyText(object, u"email");
    identity.avatarUrl = orgNonEmptyText(object, u"avatarUrl");
    return identity;
}

OrgMembership OrgMembership::fromJson(const QJsonObject& object)
{
    // Going through QVariant also accepts a numeric id, so 42 becomes "42". The role stays raw
    // text here and is parsed only in myRole().
    return OrgMembership { object.value(u"organizationId").toVariant().toString(),
        object.value(u"role").toVariant().toString() };
}

std::optional<OrgInvitation> OrgInvitation::tryFromJson(const QJsonObject& object)
{
    const QString id = orgText(object, u"id").value_or(QString());
    const std::optional<OrgRole> role = tryParseOrgRole(orgText(object, u"role").value_or(QString()));
    if (id.isEmpty() || !role)
        return std::nullopt;
    OrgInvitation invitation;
    invitation.id = id;
    invitation.role = *role;
    invitation.invitedEmail = orgText(object, u"invitedEmail").value_or(QString());
    // The pending status stands in only for an absent or null one; an empty text is kept as it is.
    invitation.status = orgText(object, u"status").value_or(kPendingStatus);
    invitation.expiresAt = orgDate(object, u"expiresAt");
    invitation.createdAt = orgDate(object, u"createdAt");
    // A token or organization id of the wrong type is dropped rather than failing an invitation
    // that is otherwise readable.
    invitation.inviteToken = orgNonEmptyOrNone(object, u"inviteToken");
    invitation.organizationId = orgNonEmptyOrNone(object, u"organizationId");
    return invitation;
}

std::optional<InvitationPreview> InvitationPreview::tryFromJson(const QJsonObject& object)
{
    const std::optional<OrgRole> role = tryParseOrgRole(orgText(object, u"role").value_or(QString()));
    if (!role)
        return std::nullopt;
    InvitationPreview preview;
    preview.role = *role;
    // The default name covers an absent or null "orgName"; the role is the only field a preview
    // cannot do without.
    preview.orgName = orgText(object, u"orgName").value_or(QStringLiteral("Organisation inconnue"));
    preview.expiresAt = orgDate(object, u"expiresAt");
    return preview;
}

} // namespace korvane

/*
 * Turns a user summary into a group member and picks the texts that stand for that member on
 * screen, falling back to a short form of the id.
 */
#include "features/groups/domain/group_member.h"

#include "features/organizations/domain/org_models.h"
#include "features/organizations/domain/short_principal_id.h"

namespace korvane {

GroupMember GroupMember::fromUserSummary(const QJsonObject& object)
{
    // The organization feature already reads user summaries by the same rules.
    const ResolvedIdentity identity = ResolvedIdentity::fromUserSummary(object);
    return GroupMember { identity.id, identity.displayName, identity.email, identity.avatarUrl };
}

QString GroupMember::label() const
{
    // An empty name falls through like an absent one. With the name "" and an e-mail set, the
    // result is the e-mail.
    if (displayName && !displayName->isEmpty())
        return *displayName;
    if (email && !email->isEmpty())
        return *email;
    return shortPrincipalId(id);
}

QString GroupMember::identity() const
{
    // The display name is skipped here, so a member without one gets the same text from label()
    // and identity().
    if (email && !email->isEmpty())
        return *email;
    return shortPrincipalId(id);
}

} // namespace korvane

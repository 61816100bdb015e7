#include "features/organizations/domain/org_member_permissions.h"

namespace korvane {

MemberRowActions memberRowActions(std::optional<OrgRole> viewerRole, OrgRole rowRole, bool ownRow)
{
    if (!managesOrganization(viewerRole))
        return {};
    const bool owner = viewerRole == OrgRole::owner;
    if (!owner && rowRole == OrgRole::owner)
        return {};
    MemberRowActions actions;
    for (const OrgRole role : allOrgRoles()) {
        if (role != OrgRole::owner || owner)
            actions.assignableRoles.append(role);
    }
    // Leaving has its own road: nobody excludes themselves from the table.
    actions.exclude = !ownRow;
    return actions;
}

} // namespace korvane

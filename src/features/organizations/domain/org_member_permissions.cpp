#include "features/organizations/domain/org_member_permissions.h"

namespace korvane {

MemberRowActions memberRowActions(std::optional<OrgRole> viewerRole, OrgRole rowRole, bool ownRow)
{
    if (!managesOrganization(viewerRole) || ownRow)
        return {};
    const bool owner = viewerRole == OrgRole::owner;
    if (!owner && rowRole == OrgRole::owner)
        return {};
    MemberRowActions actions;
    for (const OrgRole role : allOrgRoles()) {
        if (role != OrgRole::owner || owner)
            actions.assignableRoles.append(role);
    }
    actions.exclude = true;
    return actions;
}

} // namespace korvane

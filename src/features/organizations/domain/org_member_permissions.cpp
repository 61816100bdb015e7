/*
 * Derives the controls of a member row from the viewer's role; a viewer who does not manage the
 * organization gets none.
 */
#include "features/organizations/domain/org_member_permissions.h"

namespace korvane {

MemberRowActions memberRowActions(std::optional<OrgRole> viewerRole, bool ownRow)
{
    if (!managesOrganization(viewerRole))
        return {};
    MemberRowActions actions;
    for (const OrgRole role : allOrgRoles())
        actions.assignableRoles.append(role);
    actions.exclude = !ownRow;
    return actions;
}

} // namespace korvane

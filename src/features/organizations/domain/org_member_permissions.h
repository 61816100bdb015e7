#pragma once

#include "features/organizations/domain/org_role.h"

#include <QList>
#include <optional>

namespace korvane {

// What the signed-in user may do on one member's row. A manager changes roles on every
// row, their own included (the service refuses what it must, such as the last owner
// stepping down); nobody excludes themselves from the table (leaving has its own road);
// only an owner hands out or takes away ownership, so an administrator gets no control
// on an owner's row and is never offered "owner".
struct MemberRowActions {
    QList<OrgRole> assignableRoles; // empty: no role control
    bool exclude = false;

    bool changesRole() const { return !assignableRoles.isEmpty(); }
    bool operator==(const MemberRowActions&) const = default;
};

MemberRowActions memberRowActions(std::optional<OrgRole> viewerRole, OrgRole rowRole, bool ownRow);

} // namespace korvane

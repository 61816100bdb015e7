#pragma once

#include "features/organizations/domain/org_role.h"

#include <QList>
#include <optional>

namespace korvane {

// What the signed-in user may do on one member's row. A manager (owner or administrator)
// is offered every role on every row, their own included: the service decides who may
// hand out or take away what, and its refusal comes back as a snackbar. Nobody excludes
// themselves from the table: leaving has its own road.
struct MemberRowActions {
    QList<OrgRole> assignableRoles; // empty: no role control
    bool exclude = false;

    bool changesRole() const { return !assignableRoles.isEmpty(); }
    bool operator==(const MemberRowActions&) const = default;
};

MemberRowActions memberRowActions(std::optional<OrgRole> viewerRole, bool ownRow);

} // namespace korvane

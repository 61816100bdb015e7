#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// A member's role, highest first: the order is the one menus list them in.
enum class OrgRole { owner, admin, member, viewer };

QList<OrgRole> allOrgRoles();
// "OWNER", "ADMIN", "MEMBER", "VIEWER".
QString orgRoleWireValue(OrgRole role);
// "Propriétaire", "Administrateur", "Membre", "Lecteur".
QString orgRoleLabel(OrgRole role);
// Any case, surrounding spaces ignored; none for an empty or unlisted text.
std::optional<OrgRole> tryParseOrgRole(const QString& text);
// Owners and administrators invite, change roles and exclude.
bool managesOrganization(std::optional<OrgRole> role);
// Everyone with a known role but the owner.
bool mayLeaveOrganization(std::optional<OrgRole> role);

} // namespace korvane

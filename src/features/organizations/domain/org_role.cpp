/*
 * Gives a role its wire text and its French label, reads a wire text back, and answers two
 * permission questions from a role. Parsing compares against the texts that orgRoleWireValue()
 * writes, so both directions rest on one table.
 */
#include "features/organizations/domain/org_role.h"

namespace korvane {

QList<OrgRole> allOrgRoles()
{
    return { OrgRole::owner, OrgRole::admin, OrgRole::member, OrgRole::viewer };
}

QString orgRoleWireValue(OrgRole role)
{
    switch (role) {
    case OrgRole::owner:
        return QStringLiteral("OWNER");
    case OrgRole::admin:
        return QStringLiteral("ADMIN");
    case OrgRole::member:
        return QStringLiteral("MEMBER");
    case OrgRole::viewer:
        return QStringLiteral("VIEWER");
    }
    // Reached for a value outside the enum, such as one cast from an integer. With no default
    // case, a compiler can warn about a role left without a text.
    return {};
}

QString orgRoleLabel(OrgRole role)
{
    switch (role) {
    case OrgRole::owner:
        return QStringLiteral("Propriétaire");
    case OrgRole::admin:
        return QStringLiteral("Administrateur");
    case OrgRole::member:
        return QStringLiteral("Membre");
    case OrgRole::viewer:
        return QStringLiteral("Lecteur");
    }
    return {};
}

std::optional<OrgRole> tryParseOrgRole(const QString& text)
{
    // " admin " becomes "ADMIN" and matches.
    const QString wire = text.trimmed().toUpper();
    if (wire.isEmpty())
        return std::nullopt;
    for (const OrgRole role : allOrgRoles()) {
        if (orgRoleWireValue(role) == wire)
            return role;
    }
    return std::nullopt;
}

bool managesOrganization(std::optional<OrgRole> role)
{
    // An absent role equals neither value, so it gives false.
    return role == OrgRole::owner || role == OrgRole::admin;
}

bool mayLeaveOrganization(std::optional<OrgRole> role)
{
    return role.has_value() && *role != OrgRole::owner;
}

} // namespace korvane

/*
 * Converts roles, principal types and single rights between enums and the service's upper-case
 * names. Incoming texts are normalised first, so case and outer spaces do not matter. Unrecognised
 * roles and rights give none, while unrecognised principals become the unknown type. Roles and
 * permissions convert into each other by position, which ties the order of the two enums together.
 */
#include "features/sharing/domain/share_permission.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// " editor " becomes "EDITOR". An absent value becomes an empty text, which matches no name, so
// callers need no separate test for it.
QString normalizedWireValue(const std::optional<QString>& value)
{
    return value ? value->trimmed().toUpper() : QString();
}

} // namespace

std::optional<SharePreset> SharePresetMapping::fromServer(const std::optional<QString>& value)
{
    const QString wire = normalizedWireValue(value);
    // Comparing with toServer keeps the role names in one place, so reading and writing cannot
    // drift apart. A new role must also be added to kAllSharePresets, or it will not be recognised
    // here.
    for (SharePreset preset : kAllSharePresets) {
        if (wire == toServer(preset))
            return preset;
    }
    return std::nullopt;
}

QString SharePresetMapping::toServer(SharePreset preset)
{
    switch (preset) {
    case SharePreset::viewer:
        return QStringLiteral("VIEWER");
    case SharePreset::commenter:
        return QStringLiteral("COMMENTER");
    case SharePreset::editor:
        return QStringLiteral("EDITOR");
    case SharePreset::manager:
        return QStringLiteral("MANAGER");
    }
    // Reached only by a value outside the enum, such as one from a bad cast; it then gets the role
    // with the fewest rights.
    return QStringLiteral("VIEWER");
}

// The cast relies on both enums having the same order and length. Inserting or moving a value in
// one of them would silently give people another role, so change both together, along with
// permissionOf.
SharePreset SharePresetMapping::ofPermission(SharePermission permission)
{
    return SharePreset(int(permission));
}

SharePermission SharePresetMapping::permissionOf(SharePreset preset)
{
    return SharePermission(int(preset));
}

QString SharePresetMapping::label(SharePreset preset)
{
    switch (preset) {
    case SharePreset::viewer:
        return QStringLiteral("Lecteur");
    case SharePreset::commenter:
        return QStringLiteral("Commentateur");
    case SharePreset::editor:
        return QStringLiteral("Editeur");
    case SharePreset::manager:
        return QStringLiteral("Gestionnaire");
    }
    // A value outside the enum has an empty label, unlike toServer, which falls back to a role.
    return QString();
}

SharePrincipalType SharePrincipalTypeMapping::fromServer(const std::optional<QString>& value)
{
    const QString wire = normalizedWireValue(value);
    if (wire == u"USER")
        return SharePrincipalType::user;
    if (wire == u"GROUP")
        return SharePrincipalType::group;
    if (wire == u"ORGANIZATION")
        return SharePrincipalType::organization;
    if (wire == u"CIRCLE")
        return SharePrincipalType::circle;
    if (wire == u"EXTERNAL_EMAIL")
        return SharePrincipalType::externalEmail;
    return SharePrincipalType::unknown;
}

// Not a full inverse of fromServer: an unknown principal is written as "USER" and would read back
// as user, so the original text is lost.
QString SharePrincipalTypeMapping::toServer(SharePrincipalType type)
{
    switch (type) {
    case SharePrincipalType::group:
        return QStringLiteral("GROUP");
    case SharePrincipalType::organization:
        return QStringLiteral("ORGANIZATION");
    case SharePrincipalType::circle:
        return QStringLiteral("CIRCLE");
    case SharePrincipalType::externalEmail:
        return QStringLiteral("EXTERNAL_EMAIL");
    case SharePrincipalType::user:
    case SharePrincipalType::unknown:
        return QStringLiteral("USER");
    }
    return QStringLiteral("USER");
}

// An organization is not counted as collective, although it too stands for many people.
bool SharePrincipalTypeMapping::isCollective(SharePrincipalType type)
{
    return type == SharePrincipalType::group || type == SharePrincipalType::circle;
}

std::optional<AtomicPermission> AtomicPermissionMapping::fromServerName(const std::optional<QString>& value)
{
    // The count must match the rows. A larger one would add rows with a null name, which equals
    // the empty text of an absent value and would grant read.
    static const std::array<std::pair<const char*, AtomicPermission>, 17> names { {
        { "READ", AtomicPermission::read },
        { "PREVIEW", AtomicPermission::preview },
        { "DOWNLOAD", AtomicPermission::download },
        { "COMMENT", AtomicPermission::comment },
        { "ANNOTATE", AtomicPermission::annotate },
        { "UPLOAD", AtomicPermission::upload },
        { "CREATE", AtomicPermission::create },
        { "RENAME", AtomicPermission::rename },
        { "MOVE", AtomicPermission::move },
        { "COPY", AtomicPermission::copy },
        { "DELETE", AtomicPermission::remove },
        { "EDIT_METADATA", AtomicPermission::editMetadata },
        { "RESTORE", AtomicPermission::restore },
        { "VERSION_ACCESS", AtomicPermission::versionAccess },
        { "SHARE", AtomicPermission::share },
        { "RESHARE", AtomicPermission::reshare },
        { "MANAGE_PERMISSIONS", AtomicPermission::managePermissions },
    } };
    // "delete" is normalised to "DELETE" and gives remove, the one right whose enum name differs
    // from its wire name.
    const QString wire = normalizedWireValue(value);
    for (const auto& [name, permission] : names) {
        if (wire == QLatin1String(name))
            return permission;
    }
    return std::nullopt;
}

} // namespace korvane

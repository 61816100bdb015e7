#pragma once

#include "shared_models/share_permission.h"

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace korvane {

// The named role shown to users, one per permission in the same order.
enum class SharePreset { viewer, commenter, editor, manager };

// Who a share is for. Groups and circles are collective principals.
enum class SharePrincipalType { user, group, organization, circle, externalEmail, unknown };

// A single right granted by a share; read only, never sent.
enum class AtomicPermission {
    read,
    preview,
    download,
    comment,
    annotate,
    upload,
    create,
    rename,
    move,
    copy,
    remove,
    editMetadata,
    restore,
    versionAccess,
    share,
    reshare,
    managePermissions,
};

inline size_t qHash(AtomicPermission permission, size_t seed = 0) noexcept
{
    return ::qHash(int(permission), seed);
}

namespace SharePresetMapping {
std::optional<SharePreset> fromServer(const std::optional<QString>& value);
QString toServer(SharePreset preset);
SharePreset ofPermission(SharePermission permission);
SharePermission permissionOf(SharePreset preset);
// "Lecteur", "Commentateur", "Editeur", "Gestionnaire".
QString label(SharePreset preset);
} // namespace SharePresetMapping

namespace SharePrincipalTypeMapping {
// Unknown or absent values read as unknown.
SharePrincipalType fromServer(const std::optional<QString>& value);
// unknown is written as "USER".
QString toServer(SharePrincipalType type);
bool isCollective(SharePrincipalType type);
} // namespace SharePrincipalTypeMapping

namespace AtomicPermissionMapping {
std::optional<AtomicPermission> fromServerName(const std::optional<QString>& value);
} // namespace AtomicPermissionMapping

inline constexpr SharePreset kAllSharePresets[]
    = { SharePreset::viewer, SharePreset::commenter, SharePreset::editor, SharePreset::manager };

} // namespace korvane

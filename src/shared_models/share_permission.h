#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The right a user holds on an item through a share, weakest first: the order gates
// which actions are offered. The file browser gates its menus on it and the sharing
// screens grant it, so it lives below both.
enum class SharePermission {
    view,
    comment,
    edit,
    manage,
};

// The service's name of a right, trimmed and in any case. A name this client does not
// know grants nothing: reading it as a right would offer actions the user may not hold.
std::optional<SharePermission> sharePermissionFromServer(const QString& name);

namespace SharePermissionMapping {
// Unknown or absent values read as view: for showing a granted role, never for gating.
SharePermission fromServer(const std::optional<QString>& value);
QString toServer(SharePermission permission);
} // namespace SharePermissionMapping

} // namespace korvane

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

namespace SharePermissionMapping {
// Unknown or absent values read as view.
SharePermission fromServer(const std::optional<QString>& value);
QString toServer(SharePermission permission);
} // namespace SharePermissionMapping

} // namespace korvane

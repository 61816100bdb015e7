#pragma once

#include "shared_models/share_permission.h"

#include <QString>
#include <optional>

namespace korvane {

// The rank of a held right: none 0, view 1, comment 2, edit 3, manage 4.
int permissionRank(const std::optional<SharePermission>& permission);

// True when nothing is required, else when the held right ranks at least as high. No
// right held satisfies only the absence of a requirement.
bool permissionSatisfies(const std::optional<SharePermission>& held, const std::optional<SharePermission>& required);

} // namespace korvane

#pragma once

#include "design_system/support/app_icon.h"
#include "shared_models/share_permission.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// One entry of a permission-aware menu: shown only when the user's right satisfies its
// requirement (none: shown to everybody). Destructive entries are drawn in the error
// colour.
struct PermissionMenuItem {
    AppIconGlyph icon = AppIconGlyph::None;
    QString label;
    std::optional<SharePermission> requiredPermission;
    std::function<void()> onSelected;
    bool destructive = false;
};

} // namespace korvane

#pragma once

#include "shared_models/share_permission.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// The right the signed-in user effectively holds on one item, as the service resolved it.
struct ItemPermissionLoaded {
    // None: no right at all.
    std::optional<SharePermission> permission;
    // The ancestor the right is inherited from, if any.
    std::optional<QString> inheritedFromAncestorId;
    // When the answer arrived; the cache ages entries from it.
    QDateTime fetchedAt;

    bool operator==(const ItemPermissionLoaded&) const = default;
};

} // namespace korvane

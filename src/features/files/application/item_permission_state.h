/*
 * Two sets of states held as std::variant: one for the right on a single item, one for the weakest
 * right over a selection. One alternative is held at a time, and a default-constructed variant
 * starts in the Initial one, as it is listed first. Every alternative compares by value, so two
 * whole states can be compared with ==.
 */
#pragma once

#include "features/files/application/item_permission_loaded.h"
#include "shared_models/failure.h"

#include <variant>

namespace korvane {

struct ItemPermissionInitial {
    bool operator==(const ItemPermissionInitial&) const = default;
};
struct ItemPermissionLoading {
    bool operator==(const ItemPermissionLoading&) const = default;
};
struct ItemPermissionError {
    Failure failure;
    // The service refused to tell (403).
    bool forbidden = false;
    bool operator==(const ItemPermissionError& other) const
    {
        return failure == other.failure && forbidden == other.forbidden;
    }
};

using ItemPermissionState
    = std::variant<ItemPermissionInitial, ItemPermissionLoading, ItemPermissionLoaded, ItemPermissionError>;

struct SelectionPermissionInitial {
    bool operator==(const SelectionPermissionInitial&) const = default;
};
struct SelectionPermissionLoading {
    bool operator==(const SelectionPermissionLoading&) const = default;
};
// The weakest right over the selection; none when one item grants nothing.
struct SelectionPermissionLoaded {
    // Also empty for an empty selection and when the service refuses to tell about an item; a
    // reader cannot tell these cases apart.
    std::optional<SharePermission> permission;
    bool operator==(const SelectionPermissionLoaded&) const = default;
};
struct SelectionPermissionError {
    bool operator==(const SelectionPermissionError&) const = default;
};

using SelectionPermissionState = std::variant<SelectionPermissionInitial, SelectionPermissionLoading,
    SelectionPermissionLoaded, SelectionPermissionError>;

} // namespace korvane

/*
 * Holds the states a share list goes through, from not asked for, to loading, to a list or a
 * failure, as one variant.
 */
#pragma once

#include "features/sharing/domain/share.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct ItemSharesInitial {
    bool operator==(const ItemSharesInitial&) const = default;
};
struct ItemSharesLoading {
    bool operator==(const ItemSharesLoading&) const = default;
};
// In the service's order; mutating while a change is in flight.
struct ItemSharesLoaded {
    QList<Share> shares;
    bool mutating = false;

    // Copies the list and changes only the mark; the original stays as it was, so a kept state can
    // be published again.
    ItemSharesLoaded withMutating(bool value) const { return ItemSharesLoaded { shares, value }; }
    bool operator==(const ItemSharesLoaded&) const = default;
};
struct ItemSharesError {
    Failure failure;
    bool operator==(const ItemSharesError& other) const { return failure == other.failure; }
};

using ItemSharesState = std::variant<ItemSharesInitial, ItemSharesLoading, ItemSharesLoaded, ItemSharesError>;

} // namespace korvane

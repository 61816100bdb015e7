#pragma once

#include "data_engine/pinned_item_detail.h"

#include <variant>
#include <vector>

namespace korvane {

struct PinnedLoading {
    bool operator==(const PinnedLoading&) const = default;
};
// Every pinned item, newest pin first.
struct PinnedLoaded {
    std::vector<PinnedItemDetail> items;
    bool operator==(const PinnedLoaded&) const = default;
};

using PinnedState = std::variant<PinnedLoading, PinnedLoaded>;

} // namespace korvane
